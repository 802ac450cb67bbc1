/*
 * Routes a network order to the place where it runs and keeps the registry of the interlocutors
 * that receive orders. TInterlocuteurReseau::ExecuterOrdre hands the order and itself to its
 * current behaviour, which chooses a path by asking through Supports which interfaces the
 * interlocutor or the order has; the sending paths end in the data client held in client_. The
 * registry of kinds and the default interlocutor live in one static state that the manager and the
 * destructor of TTypeInterlocuteur share. A kind has to be obtained through
 * ObtenirTypeInterlocuteur before its interlocutors are built, otherwise they are not filed under
 * it.
 */
#include "messaging/Interlocuteur.h"

#include "messaging/OrdreReseau.h"
#include "runtime/AssociationStringObject.h"
#include "runtime/Erreur.h"
#include "runtime/SysUtils.h"

#include <algorithm>

namespace {

// types is null until the first successful class check in ObtenirTypeInterlocuteur and again after
// Finaliser, so readers test it before any lookup.
struct EtatGestionnaire {
    TAssociationStringObject* types = nullptr; // owns the kinds
    // Not owned: the destructor of TTypeInterlocuteur resets it when it deletes the interlocutor
    // it points to.
    TInterlocuteur* parDefaut = nullptr;
};

EtatGestionnaire& etatGestionnaire()
{
    static EtatGestionnaire e;
    return e;
}

} // namespace

// ---- Behaviours ----------------------------------------------------------------------

QZ_DEFINIR_CLASSE_ABSTRAITE(TComportementCS, TObjetInterfacable)
QZ_DEFINIR_CLASSE(TComportementLocal, TComportementCS)
QZ_DEFINIR_CLASSE(TComportementOrdreParDefaut, TComportementCS)
QZ_DEFINIR_CLASSE(TComportementAsynchrone, TComportementCS)
QZ_DEFINIR_CLASSE(TComportementEnvoiRequete, TComportementCS)

TErreurPossedee TComportementCS::NonImplemente(const std::string& nomClasse) const
{
    // The first name is the behaviour's own class, the second the class that lacks the needed
    // interface; callers pass "nil" when there is no object to name.
    return TErreurPossedee(new TErreur(Format(
        "Le comportement client serveur %s n'est pas impl\xE9ment\xE9 par la classe %s", {ClassName(), nomClasse})));
}

const TComportementLocal* TComportementLocal::Instance()
{
    static const TComportementLocal c;
    return &c;
}

// The interlocutor has priority; the order runs itself only when the interlocutor offers no
// IExecutionLocale. With neither, the error names "nil", since a missing order is the only way to
// reach the last line.
TErreur* TComportementLocal::Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const
{
    if (auto* i = Supports<IExecutionLocale>(interlocuteur))
        return i->ExecuterLocalement(ordre);
    if (ordre)
        return ordre->ExecuterSelonComportement(this);
    return NonImplemente("nil").Liberer();
}

const TComportementOrdreParDefaut* TComportementOrdreParDefaut::Instance()
{
    static const TComportementOrdreParDefaut c;
    return &c;
}

// The interlocutor argument is ignored: the order's own Transmettre decides where it goes.
TErreur* TComportementOrdreParDefaut::Executer(TOrdreReseau* ordre, TInterlocuteur*) const
{
    if (auto* o = Supports<IExecutionParInterlocuteur>(ordre))
        return o->Transmettre();
    return NonImplemente(ordre ? ordre->ClassName() : std::string("nil")).Liberer();
}

const TComportementAsynchrone* TComportementAsynchrone::Instance()
{
    static const TComportementAsynchrone c;
    return &c;
}

// An interlocutor that is present settles the matter: if it lacks IEnvoiAsynchrone the result is
// an error naming its class, even when the order could send itself. The order is asked only when
// no interlocutor was given.
TErreur* TComportementAsynchrone::Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const
{
    if (auto* i = Supports<IEnvoiAsynchrone>(interlocuteur))
        return i->EnvoyerAsynchrone(ordre);
    if (interlocuteur)
        return NonImplemente(interlocuteur->ClassName()).Liberer();
    if (auto* o = Supports<IEnvoiAsynchrone>(ordre))
        return o->EnvoyerAsynchrone(ordre);
    return NonImplemente(ordre ? ordre->ClassName() : std::string("nil")).Liberer();
}

const TComportementEnvoiRequete* TComportementEnvoiRequete::Instance()
{
    static const TComportementEnvoiRequete c;
    return &c;
}

// Same choice as in TComportementAsynchrone, with IEnvoiSynchrone: the order's own send is a
// fallback for a null interlocutor, not for one that lacks the interface.
TErreur* TComportementEnvoiRequete::Executer(TOrdreReseau* ordre, TInterlocuteur* interlocuteur) const
{
    if (auto* i = Supports<IEnvoiSynchrone>(interlocuteur))
        return i->EnvoyerSynchrone(ordre);
    if (interlocuteur)
        return NonImplemente(interlocuteur->ClassName()).Liberer();
    if (auto* o = Supports<IEnvoiSynchrone>(ordre))
        return o->EnvoyerSynchrone(ordre);
    return NonImplemente(ordre ? ordre->ClassName() : std::string("nil")).Liberer();
}

// ---- Interlocutors ---------------------------------------------------------------------

QZ_DEFINIR_CLASSE_ABSTRAITE(TInterlocuteur, TObjetInterfacable)
QZ_DEFINIR_CLASSE_ABSTRAITE(TInterlocuteurReseau, TInterlocuteur)
QZ_DEFINIR_CLASSE(TTypeInterlocuteur, TObjetInterfacable)

TInterlocuteur::TInterlocuteur(TTypeInterlocuteur* type) : type_(type)
{
    // type_ is already set here, which the manager needs to find the kind. The position returned
    // is dropped, so a -1 (kind not registered) goes unnoticed by the creator.
    TGestionnaireTypesInterlocuteur::AjouterInterlocuteur(this);
}

TInterlocuteurReseau::TInterlocuteurReseau(TTypeInterlocuteur* type, TObject* clientDonnees)
    : TInterlocuteur(type), client_(clientDonnees)
{
}

TErreur* TInterlocuteurReseau::ExecuterOrdre(TOrdreReseau* ordre)
{
    // comportement_ starts null, so DefinirComportement has to be called before the first order.
    if (!comportement_)
        return new TErreur(Format("L'interlocuteur %s n'a pas de comportement client serveur", {ClassName()}));
    return comportement_->Executer(ordre, this);
}

TErreur* TInterlocuteurReseau::EnvoyerSynchrone(TOrdreReseau* ordre)
{
    // The interface is looked up again at each send because client_ is a plain TObject that
    // DefinirClientDonnees can replace at any time.
    auto* client = Supports<IInterlocuteurReseau>(client_);
    if (!client)
        return new TErreur(Format("L'interface IInterlocuteurReseau n'est pas impl\xE9ment\xE9"
                                  "e par la classe %s",
                                  {client_ ? client_->ClassName() : std::string("nil")}));
    if (!client->CommunicationActive())
        return new TErreur(Format("Ordre r\xE9seau %s non envoy\xE9 : pas de connexion au serveur",
                                  {ordre ? ordre->ClassName() : std::string("nil")}));
    // The client's error, or nullptr, is passed on unchanged; false asks for no waiting display.
    return client->EnvoyerOrdreReseauSynchrone(ordre, false);
}

TErreur* TInterlocuteurReseau::EnvoyerAsynchrone(TOrdreReseau* ordre)
{
    // A missing client, a closed connection and a false result from the client are all silent
    // here. Callers that need to know whether the order left use EnvoyerOrdreReseau instead.
    if (auto* client = Supports<IInterlocuteurReseau>(client_))
        if (client->CommunicationActive())
            client->EnvoyerOrdreReseau(ordre, identConnexion_);
    return nullptr;
}

TErreur* TInterlocuteurReseau::ExecuterLocalement(TOrdreReseau* ordre)
{
    // Passes the local behaviour explicitly, whatever comportement_ holds, so an order run in
    // place is not sent to the server by this interlocutor's setting. A null order counts as
    // success.
    return ordre ? ordre->ExecuterSelonComportement(TComportementLocal::Instance()) : nullptr;
}

// The display flag is ignored, and EnvoyerSynchrone passes false to the client even if the caller
// gave true.
TErreur* TInterlocuteurReseau::EnvoyerOrdreReseauSynchrone(TOrdreReseau* ordre, bool)
{
    return EnvoyerSynchrone(ordre);
}

// Forwards the caller's identConnexion, not the identConnexion_ member that EnvoyerAsynchrone
// uses.
bool TInterlocuteurReseau::EnvoyerOrdreReseau(TOrdreReseau* ordre, int32_t identConnexion)
{
    auto* client = Supports<IInterlocuteurReseau>(client_);
    if (!client || !client->CommunicationActive())
        return false;
    return client->EnvoyerOrdreReseau(ordre, identConnexion);
}

bool TInterlocuteurReseau::CommunicationActive()
{
    auto* client = Supports<IInterlocuteurReseau>(client_);
    return client && client->CommunicationActive();
}

// ---- Kinds ---------------------------------------------------------------------------------

TTypeInterlocuteur::~TTypeInterlocuteur()
{
    // The list is emptied before the deletions, so the kind no longer lists interlocutors that are
    // being destroyed.
    auto liste = std::move(interlocuteurs_);
    for (TInterlocuteur* i : liste) {
        // Cleared before the delete, so InterlocuteurParDefaut cannot return a destroyed object.
        if (etatGestionnaire().parDefaut == i)
            etatGestionnaire().parDefaut = nullptr;
        delete i;
    }
}

int32_t TTypeInterlocuteur::AjouterInterlocuteur(TInterlocuteur* interlocuteur)
{
    // The search prevents a duplicate entry, which the destructor would delete twice. With [A, B],
    // adding B returns 1 and leaves the list alone; adding C returns 2.
    auto it = std::find(interlocuteurs_.begin(), interlocuteurs_.end(), interlocuteur);
    if (it != interlocuteurs_.end())
        return static_cast<int32_t>(it - interlocuteurs_.begin());
    interlocuteurs_.push_back(interlocuteur);
    return static_cast<int32_t>(interlocuteurs_.size()) - 1;
}

void TTypeInterlocuteur::DebuterTransaction()
{
    // Set before the participants are told, so one that queries EnTransaction during its own start
    // already sees true.
    enTransaction_ = true;
    for (ITransaction* p : participants_)
        p->DebuterTransaction();
}

void TTypeInterlocuteur::TerminerTransaction()
{
    enTransaction_ = false;
    for (ITransaction* p : participants_)
        p->TerminerTransaction();
    // The buffer goes last: participants can still read TamponTransaction while they finish.
    tampon_.reset();
}

TErreurPossedee TTypeInterlocuteur::SerialiserTransaction(IFormatter& formatter)
{
    TErreur* cumul = nullptr;
    // A participant's error does not stop the loop; each result is handed to Rattacher with cumul,
    // and the caller receives whatever cumul holds at the end.
    for (ITransaction* p : participants_)
        p->SerialiserTransaction(formatter).Rattacher(cumul, ClassName() + " : SerialiserTransaction");
    return TErreurPossedee(cumul);
}

TErreurPossedee TTypeInterlocuteur::ValiderTransaction()
{
    // Starts a fresh buffer and frees the one from an earlier validation. The buffer is kept even
    // when serialising reports errors, and stays until TerminerTransaction or the next validation.
    // The flag enTransaction_ is not consulted.
    auto* f = new TBinaryFormatter();
    tampon_.reset(f);
    return SerialiserTransaction(*f);
}

IFormatter* TTypeInterlocuteur::TamponTransaction() const
{
    // Null before ValiderTransaction and after TerminerTransaction. The kind keeps ownership, so
    // the pointer must not be held across either call.
    return dynamic_cast<TBinaryFormatter*>(tampon_.get());
}

// ---- Manager ---------------------------------------------------------------------------------

TTypeInterlocuteur* TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur(const TClasse* classe)
{
    if (!classe || !classe->InheritsFrom(TTypeInterlocuteur::Classe()))
        return nullptr;
    // Also runs again after Finaliser, which leaves types null: a later request builds a new
    // registry and enrols it for finalisation once more.
    if (!etatGestionnaire().types) {
        etatGestionnaire().types = new TAssociationStringObject(true);
        etatGestionnaire().parDefaut = nullptr;
        TClasseFinalisable::Enregistrer<TGestionnaireTypesInterlocuteur>();
    }
    if (auto* t = dynamic_cast<TTypeInterlocuteur*>(etatGestionnaire().types->Valeur(classe->ClassName())))
        return t;
    // The unique_ptr frees the blank instance if the cast fails; it is released only once the
    // object is known to be a kind, just before the registry takes it over.
    std::unique_ptr<TObject> o(classe->CreerVierge());
    auto* t = dynamic_cast<TTypeInterlocuteur*>(o.get());
    if (!t)
        return nullptr;
    o.release();
    etatGestionnaire().types->Associer(classe->ClassName(), t);
    return t;
}

TTypeInterlocuteur* TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteur(const TClasse* classe)
{
    // Unlike ObtenirTypeInterlocuteur, a lookup never creates the kind or the registry.
    return classe ? TypeInterlocuteurParNom(classe->ClassName()) : nullptr;
}

TTypeInterlocuteur* TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom(const std::string& nomClasse)
{
    if (!etatGestionnaire().types)
        return nullptr;
    return dynamic_cast<TTypeInterlocuteur*>(etatGestionnaire().types->Valeur(nomClasse));
}

int32_t TGestionnaireTypesInterlocuteur::AjouterInterlocuteur(TInterlocuteur* interlocuteur)
{
    if (!interlocuteur || !interlocuteur->TypeInterlocuteur())
        return -1;
    // The kind is found by class name, so the interlocutor joins the registered instance even if
    // its own type_ points to another instance of the same class.
    TTypeInterlocuteur* t = TypeInterlocuteurParNom(interlocuteur->TypeInterlocuteur()->ClassName());
    return t ? t->AjouterInterlocuteur(interlocuteur) : -1;
}

TInterlocuteur* TGestionnaireTypesInterlocuteur::InterlocuteurParDefaut()
{
    return etatGestionnaire().parDefaut;
}

void TGestionnaireTypesInterlocuteur::DefinirInterlocuteurParDefaut(TInterlocuteur* interlocuteur)
{
    // A null interlocutor is ignored too, so this call cannot be used to clear the default.
    if (!etatGestionnaire().types || !interlocuteur || !interlocuteur->TypeInterlocuteur())
        return;
    if (!TypeInterlocuteurParNom(interlocuteur->TypeInterlocuteur()->ClassName()))
        return;
    etatGestionnaire().parDefaut = interlocuteur;
}

void TGestionnaireTypesInterlocuteur::Finaliser()
{
    // Deleting the registry destroys the kinds and, through them, their interlocutors. Their
    // destructors still read this state, so the pointers are reset only afterwards.
    delete etatGestionnaire().types;
    etatGestionnaire().types = nullptr;
    etatGestionnaire().parDefaut = nullptr;
}
