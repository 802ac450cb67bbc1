/*
 * Collects objects per thread for later destruction and runs that destruction as an application
 * service. The singleton creates the store and the service together on first need, and its Ajouter
 * and Retirer forward to the service; Traiter then deletes what the list holds. Finaliser runs the
 * service a last time and either takes both down or registers itself again.
 */
#include "runtime/RamasseMiettes.h"

#include "runtime/Collectable.h"

#include <atomic>

QZ_DEFINIR_CLASSE_ABSTRAITE(TStockageObjetsADetruireParThread, TStockageObjetsParThread)
QZ_DEFINIR_CLASSE_ABSTRAITE(TServiceRamasseMiettes, TServiceObjets)

namespace {

// Numbers start at 1 for the first store, so a thread's fresh cache, at 0, matches none. A later
// store gets a new number, which makes lists cached from an earlier one unusable.
std::atomic<uint64_t> generations{0};

// The calling thread's list in the store of a given generation.
struct Cache {
    uint64_t generation = 0;
    TObject* liste = nullptr;
};
thread_local Cache cache;

TServiceRamasseMiettes* service = nullptr;
TStockageObjetsADetruireParThread* stockage = nullptr;

} // namespace

TStockageObjetsADetruireParThread::TStockageObjetsADetruireParThread(TObject* proprietaire, bool possedeObjets)
    : TStockageObjetsParThread(proprietaire, possedeObjets), generation_(++generations)
{
}

TStockageObjetsADetruireParThread::~TStockageObjetsADetruireParThread()
{
    // Set before Vider so that GetDonnees neither reads nor fills the cache while the lists are
    // being emptied.
    enDestruction_ = true;
    Vider();
}

TObject* TStockageObjetsADetruireParThread::GetDonnees()
{
    if (!enDestruction_ && cache.generation == generation_)
        return cache.liste;
    TObject* l = TStockageObjetsParThread::GetDonnees();
    if (!enDestruction_) {
        cache.generation = generation_;
        cache.liste = l;
    }
    return l;
}

// ---------------------------------------------------------------------------

bool TServiceRamasseMiettes::Ajouter(TObject* o)
{
    if (auto* c = Supports<ICollectable>(o))
        c->SetCollecteActive(false);
    return TServiceObjets::Ajouter(o);
}

TObject* TServiceRamasseMiettes::Traiter()
{
    TListeObjets* l = Liste();
    // Each object leaves the list before its destructor runs, so the list never holds one that is
    // being destroyed.
    while (TObject* o = l->ExtraireDernier())
        delete o;
    return nullptr;
}

// ---------------------------------------------------------------------------

void TSingletonRamasseMiettes::Initialiser()
{
    if (service)
        return;
    stockage = new TStockageObjetsADetruireParThread(nullptr, true);
    service = new TServiceRamasseMiettes("TSingletonRamasseMiettes", stockage);
    TServicesApplication::Enregistrer(service, 0, 1, true);
    TClasseFinalisable::Enregistrer<TSingletonRamasseMiettes>();
}

IServiceApplication* TSingletonRamasseMiettes::GetService()
{
    Initialiser();
    return service;
}

bool TSingletonRamasseMiettes::Existe()
{
    return service != nullptr;
}

bool TSingletonRamasseMiettes::Ajouter(TObject* o)
{
    Initialiser();
    return service->Ajouter(o);
}

bool TSingletonRamasseMiettes::Retirer(TObject* o)
{
    return service && o && service->Retirer(o);
}

int32_t TSingletonRamasseMiettes::IndexDe(TObject* o)
{
    return service ? service->IndexDe(o) : -1;
}

void TSingletonRamasseMiettes::Finaliser()
{
    if (!service)
        return;
    TSingletonService::Executer();
    // With more than one thread still counted, the store is kept and finalisation is registered
    // again.
    if (stockage->NombreThreads() <= 1) {
        TServicesApplication::Desenregistrer(service);
        TServiceRamasseMiettes* s = service;
        TStockageObjetsADetruireParThread* st = stockage;
        // The globals are cleared first: a destructor run by the deletes below that calls Retirer
        // or IndexDe then finds no service instead of a dying one.
        service = nullptr;
        stockage = nullptr;
        delete s;
        delete st; // frees what the lists still own
    } else {
        TClasseFinalisable::Enregistrer<TSingletonRamasseMiettes>();
    }
}
