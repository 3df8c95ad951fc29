#pragma once
// Program-wide values the windows share, in parts by what they are about. One ProgramState,
// owned by the program; the composition root hands it whole to the main window and the local
// windows, and every other class only the parts it reads.
#include <memory>
#include <string>
#include <vector>

#include "db/reference.h"
#include "settings/settings_store.h"

namespace orv::app {

enum class PrintRequest { None, Preview, Quick };

// The open reference: the connection and its data sets.
struct OpenReference {
    std::unique_ptr<Reference> ref;  // open after LoadReferenceData

    bool HasReference() const { return ref != nullptr; }
    Reference& Ref();  // throws orv::Error when the reference is not open
    const std::string& NameColumn();
};

// Where the reference and its pictures are.
struct ProgramFolders {
    std::string programDir;  // with a trailing slash
    std::string pictDir;     // programDir + "_pict/"
};

// The numbers the update windows and the record counter show.
struct PacketNumbers {
    int totalPreparations = 0;
    int lastPacket = 0;
    int newestPacket = 0;
};

// Whether somebody is there to answer.
struct RunMode {
    bool background = false;
    // A scheduled run's update, handed to this open copy, is under way: it runs as the
    // background run does (no questions, no boxes), and reports to the run that asked.
    bool handedRun = false;

    // Nobody is asked: the background run, or a handed-over update in the open program.
    bool Unattended() const { return background || handedRun; }
};

// What the description page marks, and the print waiting for it.
struct PageMarks {
    bool highlightSearchWords = false;
    std::vector<std::string> highlightForms;  // word forms the page marks (text search)
    PrintRequest printRequest = PrintRequest::None;
};

struct ProgramState : OpenReference, ProgramFolders, PacketNumbers, RunMode, PageMarks {
    std::unique_ptr<SettingsStore> settings;
};

}  // namespace orv::app
