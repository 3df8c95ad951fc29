#pragma once
// The server's packets as "Обновление из Интернета" lists them, and where each stands in a run
// of "Скачать и обновить...". The window's check boxes show `marked`; a run moves the packets
// through their steps here, so what is fetched and installed does not live in the widgets.
#include <cstddef>
#include <vector>

#include "net/packet_list.h"

namespace orv::app {

class InetRunState {
  public:
    enum class Step {
        Waiting,         // not reached in this run, or not chosen
        PassedOver,      // marked but already installed: unmarked, the run goes on
        FromDisk,        // installed from the copy already on disk: unmarked
        Downloaded,      // fetched, to be installed after the last download
        DownloadFailed,  // its download failed: unmarked, with every packet after it
        Installed,
        InstallFailed,
    };
    struct Packet {
        ServerPacket listed;
        bool marked = false;
        Step step = Step::Waiting;
    };

    // A new list: marked as the server's list says.
    void Reset(const std::vector<ServerPacket>& list);
    std::size_t Size() const { return packets_.size(); }
    const Packet& At(std::size_t i) const { return packets_.at(i); }
    // The newest packet listed; 0 for an empty list.
    int Newest() const;

    void SetMarked(std::size_t i, bool marked);
    // "Пометить все": every packet not installed yet; the numbers of the installed ones.
    std::vector<int> MarkAllNew();

    // A run starts: every step back to Waiting, the marks as they are.
    void BeginRun();
    // A marked packet that is installed already is passed over; true when it was.
    bool PassOverInstalled(std::size_t i);
    // The numbers passed over in this run, in list order.
    std::vector<int> PassedOver() const;
    void InstalledFromDisk(std::size_t i);
    void Downloaded(std::size_t i);
    // The packets fetched before it are still installed; it and the rest are not.
    void DownloadFailed(std::size_t i);
    // The marked packets fetched in this run, in list order.
    std::vector<std::size_t> ToInstall() const;
    void InstallEnded(std::size_t i, bool ok);

  private:
    std::vector<Packet> packets_;
};

}  // namespace orv::app
