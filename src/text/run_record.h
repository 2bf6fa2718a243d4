// The installed record of a layer's run state.
//
// Each layer keeps what lasts between calls in one record type, defined in
// the layer's state header, and reaches it through RecordSlot<Record>::get().
// The run state owns one record of every layer and installs them; a reset is
// installing fresh records. Before anyone installs one, get() gives the
// process's own record, so a layer can be used (and tested) on its own.
#pragma once

namespace text {

template <class Record> class RecordSlot {
  public:
    static Record& get() {
        Record* r = installed_;
        return r != nullptr ? *r : own();
    }
    // Installs r (nullptr: the process's own record); gives the one before.
    static Record* install(Record* r) {
        Record* before = installed_;
        installed_ = r;
        return before;
    }

  private:
    static Record& own() {
        static Record record;
        return record;
    }
    static inline Record* installed_ = nullptr;
};

} // namespace text
