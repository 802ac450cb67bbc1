// Tables read together (a base being loaded) and the storage of their
// records (datastore/Xi.h).
#pragma once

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
