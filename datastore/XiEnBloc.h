// The record store (datastore/Xi.h) in bulk: tables read together (a base
// being loaded) and the storage of their records; many records of a table
// rewritten at once. Implemented in datastore/Xi.cpp.
#pragma once

#include "datastore/Xi.h"

// While one lives on this thread (a base being read), the storage of the
// records announced by XiAnnoncer is cut from large blocks that the tables
// read meanwhile share, instead of each page taking its own from the heap:
// the first touches of a base's records then cost a fault per large page
// instead of one per small page. A page cut from a block keeps the block
// alive: the blocks go back to the system with the last of those pages
// (a page that grows later moves to the heap). Nested, the outermost one
// decides.
class TChargementXi {
public:
    TChargementXi();
    ~TChargementXi();
    TChargementXi(const TChargementXi&) = delete;
    TChargementXi& operator=(const TChargementXi&) = delete;

private:
    bool premier_;
};

// While one lives, a change of a record of `handle` (XiModifier) that
// changes its key in a non-unique index does not move the record in that
// index: the index is sorted again, whole, the next time it is read.
// Rewriting many records then costs a sort per index instead of a shift of
// the index per record. Every read stays exact; unique indexes are kept in
// place (their duplicates are checked at each change). Worth it only when
// the records are reached without reading those indexes in between (by
// number, or from a list of numbers taken before). The table must outlive
// it.
class TReecritureXi {
public:
    explicit TReecritureXi(TypeHandleXi handle);
    ~TReecritureXi();
    TReecritureXi(const TReecritureXi&) = delete;
    TReecritureXi& operator=(const TReecritureXi&) = delete;

private:
    TypeHandleXi handle_;
};
