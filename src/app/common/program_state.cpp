/*
 * Gives checked access to the open reference: Ref throws orv::Error while nothing is open, and
 * NameColumn reaches the reference through Ref, so it throws in the same case.
 */
#include "app/common/program_state.h"

#include "util/error.h"

namespace orv::app {

Reference& OpenReference::Ref() {
    if (!ref)
        throw Error("Справочник не открыт");
    return *ref;
}

const std::string& OpenReference::NameColumn() {
    return Ref().NameColumn();
}

}  // namespace orv::app
