/*
 * Runs application services in a fixed order and gives each a common life cycle. A registry keeps
 * six lists, two kinds by three priorities; executing a kind goes through its lists from priority
 * 0 to 2 and runs the services that are active. Running one cleans its storage, calls Traiter and
 * notifies subscribers of a non-null result. The registry holds plain pointers, so a service takes
 * itself out when destroyed.
 */
#include "runtime/ServiceOstral.h"

#include "runtime/SysUtils.h"
#include "runtime/TracerModule.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

QZ_DEFINIR_CLASSE_ABSTRAITE(TServiceOstral, TObjetAbonnant)
QZ_DEFINIR_CLASSE_ABSTRAITE(TServiceObjets, TServiceOstral)
QZ_DEFINIR_CLASSE_ABSTRAITE(TServiceInterfaces, TServiceOstral)

TypeEventId EventServiceActifModifie = 0;
TypeEventId EventServiceExecute = 0;

// Zero means the ids are not allocated yet, so every constructor and the registry can call this
// without changing ids already given out.
void InitialiserModuleServiceOstral()
{
    if (EventServiceActifModifie != 0)
        return;
    TracerModule("Initialisation du module ServiceOstral.");
    EventServiceActifModifie = TObjetAbonnant::NouvelEventId();
    EventServiceExecute = TObjetAbonnant::NouvelEventId();
}

// ---------------------------------------------------------------------------

TServiceOstral::TServiceOstral(std::string nom, TStockageDonnees* stockage)
    : nom_(std::move(nom)), stockage_(stockage)
{
    InitialiserModuleServiceOstral();
}

TServiceOstral::~TServiceOstral()
{
    SetActif(false);
    // A registry entry would outlive the service.
    TServicesApplication::Desenregistrer(this);
    // Only a storage owned by this service is deleted; one belonging to another owner is left
    // alone.
    if (stockage_ && stockage_->Proprietaire() == this)
        delete stockage_;
}

void TServiceOstral::SetActif(bool actif)
{
    if (actif == actif_)
        return;
    // Stored before the notification, so a subscriber that reads the flag sees the new value.
    actif_ = actif;
    Notifier(EventServiceActifModifie, nullptr);
}

TObject* TServiceOstral::GetDonnees()
{
    if (!stockage_)
        throw EInvalidCast(Format("Le service %s n'a pas de stockage", {nom_}));
    return stockage_->GetDonnees();
}

TObject* TServiceOstral::Executer()
{
    // A call made while Traiter or its notification is still running returns null instead of
    // recursing.
    if (enCours_)
        return nullptr;
    enCours_ = true;
    // Clears the flag even when Traiter or a subscriber throws; otherwise the service would refuse
    // to run from then on.
    struct Fin {
        bool& enCours;
        ~Fin() { enCours = false; }
    } fin{enCours_};
    if (stockage_)
        stockage_->Nettoyer();
    TObject* resultat = Traiter();
    if (resultat)
        Notifier(EventServiceExecute, resultat);
    // Cleared before SetActif, so a subscriber to the deactivation may run the service again.
    enCours_ = false;
    if (unCoup_)
        SetActif(false);
    return resultat;
}

// ---------------------------------------------------------------------------

TListeObjets* TServiceObjets::Liste()
{
    // Gives null both for missing data and for data of another class, so both end in the
    // exception.
    auto* l = dynamic_cast<TListeObjets*>(GetDonnees());
    if (!l)
        throw EInvalidCast("Transtypage de classe incorrect");
    return l;
}

bool TServiceObjets::Ajouter(TObject* o)
{
    return Liste()->Ajouter(o);
}

bool TServiceObjets::Retirer(TObject* o)
{
    return Liste()->Retirer(o);
}

int32_t TServiceObjets::IndexDe(TObject* o)
{
    return Liste()->IndexDe(o);
}

TServiceInterfaces::TServiceInterfaces(std::string nom, TStockageDonnees* stockage)
    : TServiceOstral(std::move(nom), stockage ? stockage : new TStockageInterfaces(this))
{
}

TListeInterfaces* TServiceInterfaces::Liste()
{
    auto* l = dynamic_cast<TListeInterfaces*>(GetDonnees());
    if (!l)
        throw EInvalidCast("Transtypage de classe incorrect");
    return l;
}

bool TServiceInterfaces::Ajouter(TObject* o)
{
    return Liste()->Ajouter(o);
}

bool TServiceInterfaces::Retirer(TObject* o)
{
    return Liste()->Retirer(o);
}

// ---------------------------------------------------------------------------

namespace {

using ListeServices = std::vector<IServiceApplication*>;
// Null before Initialiser and after Finaliser; the functions below test it.
std::unique_ptr<std::array<ListeServices, 6>> listes;

// Kind 1 with priority 2 gives index 5, the last one. Nothing is checked here, so callers must
// pass values in range.
ListeServices& liste(int32_t genre, int32_t priorite)
{
    return (*listes)[static_cast<size_t>(genre * 3 + priorite)];
}

} // namespace

void TServicesApplication::Initialiser()
{
    if (listes)
        return;
    InitialiserModuleServiceOstral();
    TClasseFinalisable::Enregistrer<TServicesApplication>();
    listes = std::make_unique<std::array<ListeServices, 6>>();
}

// Services destroyed later are still fine: Desenregistrer finds no registry and returns false.
void TServicesApplication::Finaliser()
{
    listes.reset();
}

bool TServicesApplication::Enregistrer(IServiceApplication* service, int32_t genre, int32_t priorite, bool activer)
{
    if (genre < 0 || genre > 1 || priorite < 0 || priorite > 2)
        throw EInvalidOperation(Format("Genre %d ou priorit\xE9 %d de service hors limites", {genre, priorite}));
    Initialiser();
    // Removing first keeps a service in one list at most. Registering it again moves it to the end
    // of the chosen list and returns false.
    bool nouveau = !Desenregistrer(service);
    liste(genre, priorite).push_back(service);
    if (activer)
        service->SetActif(true);
    return nouveau;
}

bool TServicesApplication::Desenregistrer(IServiceApplication* service)
{
    if (!listes)
        return false;
    bool retire = false;
    for (int32_t genre = 0; genre < 2; ++genre)
        for (int32_t priorite = 0; priorite < 3; ++priorite) {
            ListeServices& l = liste(genre, priorite);
            auto it = std::find(l.begin(), l.end(), service);
            if (it != l.end()) {
                l.erase(it);
                retire = true;
                // Leaves only the priority loop, which is enough since a service is in one list at
                // most.
                break;
            }
        }
    return retire;
}

bool TServicesApplication::EstEnregistre(IServiceApplication* service)
{
    if (!listes)
        return false;
    for (const ListeServices& l : *listes)
        if (std::find(l.begin(), l.end(), service) != l.end())
            return true;
    return false;
}

void TServicesApplication::Executer(int32_t genre)
{
    if (genre < 0 || genre > 1)
        return;
    Initialiser();
    for (int32_t priorite = 0; priorite < 3; ++priorite) {
        // The services of this list when its turn begins; one unregistered by
        // another's action (and perhaps freed) is skipped.
        const ListeServices instantane = liste(genre, priorite);
        for (IServiceApplication* s : instantane) {
            if (!listes)
                return; // the registry was finalised by an action
            // Looked up again for each service, as an action may have changed the list or rebuilt
            // the registry. The search compares pointers only, so a freed service is not touched.
            const ListeServices& l = liste(genre, priorite);
            if (std::find(l.begin(), l.end(), s) == l.end())
                continue;
            // Tested when its turn comes, so an earlier service can still switch this one off.
            if (s->GetActif())
                s->Executer();
        }
    }
}

// Only clears the active flags; it does not take the services out of the registry itself.
void TServicesApplication::DesactiverTout()
{
    if (!listes)
        return;
    for (int32_t genre = 0; genre < 2; ++genre)
        for (int32_t priorite = 0; priorite < 3; ++priorite) {
            const ListeServices instantane = liste(genre, priorite);
            for (IServiceApplication* s : instantane)
                s->SetActif(false);
        }
}
