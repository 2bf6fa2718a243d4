// The installed record of a layer's run state.
//
// Each layer keeps what lasts between calls in one record type, defined in
// the layer's state header, and reaches it through RecordSlot<Record>::get().
// The run state owns one record of every layer and installs them; a reset is
// installing fresh records. Until a run installs one, the slot holds the
// process's own record, so a layer can be used (and tested) on its own.
#pragma once

namespace text {

template <class Record> class RecordSlot {
  public:
    static Record& get() { return *installed_; }
    // Installs r (nullptr: the process's own record); gives the one installed
    // before (nullptr: the process's own).
    static Record* install(Record* r) {
        Record* before = installed_;
        installed_ = r != nullptr ? r : &own_;
        return before == &own_ ? nullptr : before;
    }

  private:
    // A constant address, so the slot is ready before any code runs.
    static inline Record own_{};
    static inline Record* installed_ = &own_;
};

} // namespace text
