// The collector of temporary objects: objects handed to it are freed at the
// next idle pass of the message loop (kind 0, priority 1) on the thread that
// made them temporary, unless they are freed or taken back before.
//
//   TSingletonRamasseMiettes::Ajouter(o);   // o becomes temporary
//   TSingletonRamasseMiettes::Retirer(o);   // o is permanent again
//   TSingletonRamasseMiettes::IndexDe(o);   // >= 0 while temporary
//
// Every class whose objects can be made temporary calls Retirer(this) in its
// destructor, unconditionally, so that an object freed by its owner is never
// freed a second time (TObjetTemporaire does it).
#pragma once

#include "runtime/ServiceOstral.h"

// The per-thread owning lists of temporary objects. The calling thread's list
// is cached per thread after its first look-up.
class TStockageObjetsADetruireParThread : public TStockageObjetsParThread {
    QZ_CLASSE(TStockageObjetsADetruireParThread)
    TStockageObjetsADetruireParThread(TObject* proprietaire, bool possedeObjets);
    ~TStockageObjetsADetruireParThread() override;
    TObject* GetDonnees() override;

private:
    uint64_t generation_;
    bool enDestruction_ = false;
};

class TServiceRamasseMiettes : public TServiceObjets {
    QZ_CLASSE(TServiceRamasseMiettes)
    using TServiceObjets::TServiceObjets;
    // A collectable object has its collection switched off first.
    bool Ajouter(TObject* o) override;

protected:
    // Frees every object of the calling thread's list, the last added first,
    // until the list is empty (objects made temporary meanwhile included).
    TObject* Traiter() override;
};

class TSingletonRamasseMiettes : public TSingletonServiceObjets<TSingletonRamasseMiettes> {
public:
    // Creates the store and the service on first use and registers the
    // service (kind 0, priority 1, active).
    static void Initialiser();
    static IServiceApplication* GetService();
    static bool Existe();
    // Entry and exit; Retirer and IndexDe do not create the collector.
    static bool Ajouter(TObject* o);
    static bool Retirer(TObject* o);
    static int32_t IndexDe(TObject* o);
    // Runs the collector once; frees the service and its store when only one
    // thread's entry is left, otherwise registers itself again for another
    // turn of the end-of-program pass.
    static void Finaliser();
};
