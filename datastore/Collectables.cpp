/*
 * Keeps one program-wide list of collectable objects and runs their collections in a single pass,
 * either when the service is called through Traiter or on demand through Collecter. The service is
 * built by the first call that needs it and torn down by Finaliser. Its list holds raw pointers
 * and never deletes them, so an object has to be taken out with Retirer before it is destroyed.
 */
#include "datastore/Collectables.h"

#include "runtime/Erreur.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/ServiceOstral.h"

#include <algorithm>
#include <memory>

namespace {
class TServiceCollectables : public TServiceOstral {
public:
    TServiceCollectables() : TServiceOstral("TSingletonCollectables", nullptr) {}
    std::vector<TObject*> objets;
    TypeOptionsCollecte options{OC_Globale, OC_AvecDestruction, OC_AvecTrace, OC_AvecMessage};

    TResultat* Collecter()
    {
        TErreur* resultat = nullptr;
        const std::vector<TObject*> instantane = objets; // a collection may (un)register
        for (TObject* o : instantane) {
            // A collection earlier in this pass may have removed this object, so its presence is
            // checked before the pointer is used. Objects added during the pass wait for the next
            // one.
            if (std::find(objets.begin(), objets.end(), o) == objets.end())
                continue;
            auto* c = Supports<ICollectable>(o);
            if (!c || !c->GetCollecteActive() || (c->GetOptions() * options).Vide())
                continue;
            TResultat* r = nullptr;
            c->Collecter(options, r);
            // Errors are gathered under one result by Rattacher; a result of another kind is freed
            // here, and deleting a null one does nothing.
            if (auto* e = dynamic_cast<TErreur*>(r))
                TErreur::Rattacher(e, resultat, "TServiceCollectables.Collecter");
            else
                delete r;
        }
        return resultat;
    }

protected:
    TObject* Traiter() override { return Collecter(); }
};

std::unique_ptr<TServiceCollectables>& service()
{
    static std::unique_ptr<TServiceCollectables> s;
    return s;
}
} // namespace

void TSingletonCollectables::Initialiser()
{
    if (service())
        return;
    service() = std::make_unique<TServiceCollectables>();
    TServicesApplication::Enregistrer(service().get(), 0, 2, true);
    TClasseFinalisable::Enregistrer(&TSingletonCollectables::Finaliser);
}

bool TSingletonCollectables::Ajouter(TObject* o)
{
    if (!Supports<ICollectable>(o))
        return false;
    Initialiser();
    auto& l = service()->objets;
    if (std::find(l.begin(), l.end(), o) != l.end())
        return false;
    l.push_back(o);
    return true;
}

bool TSingletonCollectables::Retirer(TObject* o)
{
    if (!service())
        return false;
    auto& l = service()->objets;
    auto it = std::find(l.begin(), l.end(), o);
    if (it == l.end())
        return false;
    l.erase(it);
    return true;
}

TResultat* TSingletonCollectables::Collecter()
{
    Initialiser();
    return service()->Collecter();
}

TypeOptionsCollecte TSingletonCollectables::Options()
{
    Initialiser();
    return service()->options;
}

void TSingletonCollectables::SetOptions(TypeOptionsCollecte o)
{
    Initialiser();
    service()->options = o;
}

void TSingletonCollectables::Finaliser()
{
    if (!service())
        return;
    // The registry was given the raw pointer, so it has to drop it before reset destroys the
    // service.
    TServicesApplication::Desenregistrer(service().get());
    service().reset();
}
