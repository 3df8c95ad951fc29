/*
 * Tracks each listed server packet's mark and step through one run. Reset copies the server list
 * with its own marks, BeginRun clears the steps, and the run then records per index whether a
 * packet was passed over, installed from disk, downloaded or failed. ToInstall picks the marked,
 * downloaded packets for the install phase. Index access goes through at() except where a loop
 * bound already keeps the index in range.
 */
#include "app/update/inet_run_state.h"

#include <algorithm>

namespace orv::app {

void InetRunState::Reset(const std::vector<ServerPacket>& list) {
    packets_.clear();
    packets_.reserve(list.size());
    for (const ServerPacket& p : list)
        packets_.push_back({p, p.marked, Step::Waiting});
}

int InetRunState::Newest() const {
    int newest = 0;
    for (const Packet& p : packets_)
        newest = std::max(newest, p.listed.number);
    return newest;
}

void InetRunState::SetMarked(std::size_t i, bool marked) {
    packets_.at(i).marked = marked;
}

std::vector<int> InetRunState::MarkAllNew() {
    // An installed packet would end the run at "уже установлен" before the new ones.
    std::vector<int> passed;
    for (Packet& p : packets_) {
        // Marks exactly the packets not yet installed: with 5 installed and 6 and 7 not, 6 and 7
        // are marked and {5} is returned.
        p.marked = !p.listed.installed;
        if (p.listed.installed)
            passed.push_back(p.listed.number);
    }
    return passed;
}

void InetRunState::BeginRun() {
    for (Packet& p : packets_)
        p.step = Step::Waiting;
}

bool InetRunState::PassOverInstalled(std::size_t i) {
    Packet& p = packets_.at(i);
    // An unmarked packet, or one not yet installed, is left alone and false is returned.
    if (!p.marked || !p.listed.installed)
        return false;
    p.marked = false;
    p.step = Step::PassedOver;
    return true;
}

std::vector<int> InetRunState::PassedOver() const {
    std::vector<int> passed;
    for (const Packet& p : packets_)
        if (p.step == Step::PassedOver)
            passed.push_back(p.listed.number);
    return passed;
}

void InetRunState::InstalledFromDisk(std::size_t i) {
    packets_.at(i).marked = false;
    packets_.at(i).step = Step::FromDisk;
}

void InetRunState::Downloaded(std::size_t i) {
    packets_.at(i).step = Step::Downloaded;
}

void InetRunState::DownloadFailed(std::size_t i) {
    packets_.at(i).step = Step::DownloadFailed;
    // Unmarks from i to the end of the list, so the failed packet and all packets after it drop
    // out of ToInstall while earlier downloads stay in.
    for (std::size_t k = i; k < packets_.size(); ++k)
        packets_[k].marked = false;
}

std::vector<std::size_t> InetRunState::ToInstall() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < packets_.size(); ++i)
        if (packets_[i].marked && packets_[i].step == Step::Downloaded)
            out.push_back(i);
    return out;
}

void InetRunState::InstallEnded(std::size_t i, bool ok) {
    packets_.at(i).step = ok ? Step::Installed : Step::InstallFailed;
}

}  // namespace orv::app
