/*
 * Gives data objects and tables their common behaviour: joining a base and a file, reading,
 * writing and verifying in fixed steps, and announcing those steps as events. An object registers
 * itself in its constructor and withdraws in its destructor, so the base and the file must outlive
 * it. The table class adds a record buffer, a list of free indices with a snapshot of it, and
 * dispatch of merge requests. Many methods here are defaults that send an event and report
 * success, leaving the real work to derived classes.
 */
#include "dataclient/NetDonnee.h"

#include "dataclient/NetBase.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <utility>

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomNetDonnee, TObjetEvent)
QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomNetTable, TCustomNetDonnee)

// ---------------------------------------------------------------------------

bool& ArretLectureReseau()
{
    // One flag for the whole process, shared by every base: TNetBase::Charger clears it before
    // reading and sets it if the load failed.
    static bool arret = false;
    return arret;
}

// ---------------------------------------------------------------------------

TCustomNetDonnee::TCustomNetDonnee(TNetBase* base, std::string nom, const std::string& cle)
    : base_(base), nom_(std::move(nom))
{
    // base_ must not be null. nom_ is already initialised at this point, which matters because the
    // base indexes the object by it.
    fichier_ = base_->EnregistrerDonnee(this, cle);
}

TCustomNetDonnee::~TCustomNetDonnee()
{
    // The base is told last; it removes the name only if the entry still points to this object.
    if (fichier_)
        fichier_->RetirerDonnee(this);
    if (base_)
        base_->RetirerDonnee(this);
}

TCustomVerifiable& TCustomNetDonnee::Verifiable()
{
    if (!verifiable_)
        verifiable_ = std::make_unique<TCustomVerifiable>(true);
    return *verifiable_;
}

void TCustomNetDonnee::SetEnvoiPartiel(bool actif)
{
    // The hooks run only on a real change, so they need not cope with being activated twice in a
    // row.
    if (actif == envoiPartiel_)
        return;
    envoiPartiel_ = actif;
    if (actif)
        ActiverEnvoiPartiel();
    else
        DesactiverEnvoiPartiel();
}

TErreurPossedee TCustomNetDonnee::TraiterAvantLire()
{
    // A null result means success here and in the similar steps below.
    notifier(EventsNetDonnee().AvantLireDonnee);
    return nullptr;
}
TErreurPossedee TCustomNetDonnee::TraiterApresLire()
{
    notifier(EventsNetDonnee().ApresLireDonnee);
    return nullptr;
}
TErreurPossedee TCustomNetDonnee::TraiterAvantEcrire()
{
    notifier(EventsNetDonnee().AvantEcrireDonnee);
    return nullptr;
}
TErreurPossedee TCustomNetDonnee::TraiterApresEcrire()
{
    notifier(EventsNetDonnee().ApresEcrireDonnee);
    return nullptr;
}
TErreurPossedee TCustomNetDonnee::TraiterAvantVerifier()
{
    notifier(EventsNetDonnee().AvantVerifierDonnee);
    return nullptr;
}
TErreurPossedee TCustomNetDonnee::TraiterApresVerifier()
{
    notifier(EventsNetDonnee().ApresVerifierDonnee);
    return nullptr;
}

void TCustomNetDonnee::Ecrire(IFormatter& f)
{
    // Results of the steps are discarded: an error in one does not stop the next, and only an
    // exception reaches the caller.
    static_cast<void>(TraiterAvantEcrire());
    static_cast<void>(EcrireEntete(f));
    static_cast<void>(EcrireDonnee(f));
    static_cast<void>(TraiterApresEcrire());
}

void TCustomNetDonnee::Lire(IFormatter& f)
{
    static_cast<void>(TraiterAvantLire());
    // The header comes first because both parts are read in sequence from the same formatter, in
    // the order Ecrire wrote them.
    static_cast<void>(LireEntete(f));
    static_cast<void>(LireDonnee(f));
    static_cast<void>(TraiterApresLire());
}

TErreurPossedee TCustomNetDonnee::VerifierFichier(IFormatter& f)
{
    TErreur* res = nullptr;
    // The literal is split after \xE9 because a hexadecimal escape takes as many hex digits as
    // follow, and the next letter, e, is one.
    const std::string contexte =
        Format("%s.VerifierFichier : Erreur sur v\xE9rification de la donn\xE9" "e '%s'", {ClassName(), nom_});
    static_cast<void>(TraiterAvantVerifier());
    TErreurPossedee e = VerifierEntete(f);
    // The outcome is noted before the error is added to the chain. The data is compared only when
    // the header matched, since it could not be interpreted reliably otherwise.
    const bool entete = e.Reussite();
    e.Rattacher(res, contexte);
    if (entete)
        VerifierDonnees(f).Rattacher(res, contexte);
    static_cast<void>(TraiterApresVerifier());
    return TErreurPossedee(res);
}

// ---------------------------------------------------------------------------

TCustomNetTable::TCustomNetTable(TNetBase* base, int32_t tailleArticle, std::string nom, const std::string& cle,
                                 bool numerotation)
    : TCustomNetDonnee(base, std::move(nom), cle), tailleArticle_(tailleArticle), numerotation_(numerotation),
      tampon_(static_cast<size_t>(std::max(tailleArticle, 0)), 0)
{
    // From here the base owns the table, so it must be created with new and not deleted by its
    // creator. A negative record size gives an empty buffer rather than a huge one.
    base->AjouterTable(this);
}

TCustomNetTable::~TCustomNetTable() = default;

void TCustomNetTable::Initialiser()
{
    TCustomNetDonnee::Initialiser();
    libres_.Vider();
    positionCourante_ = -1;
}

TErreurPossedee TCustomNetTable::TraiterApresLire()
{
    TErreurPossedee e = TCustomNetDonnee::TraiterApresLire();
    // Defaults follow a successful step only. TNetBase::Charger applies them again at the end of a
    // load, so ValeursParDefaut must bear being called more than once.
    if (e.Reussite())
        ValeursParDefaut();
    return e;
}

int32_t TCustomNetTable::TraiterAvantModification(const uint8_t*, void*, uint8_t)
{
    // The base subscribes only to ModificationDonnee, so observers of this event must subscribe to
    // the table itself.
    Notifier(EventsNetDonnee().TableAvantModification, this);
    return 0;
}

int32_t TCustomNetTable::TraiterApresModification(const uint8_t*, void*, uint8_t)
{
    Notifier(EventsNetDonnee().TableApresModification, this);
    return 0;
}

TErreurPossedee TCustomNetTable::FaireApresChargementFichier()
{
    // For a server stream, TNetBase calls this once the whole base has been read, so an override
    // may look at other tables.
    Notifier(EventsNetDonnee().TableApresChargement, this);
    return nullptr;
}

TErreurPossedee TCustomNetTable::TraiterModification(const TypeEnregistrementModif& m)
{
    // A deletion leaves the buffer alone. Otherwise the copy is bounded by both sizes: a record
    // longer than TailleMaxDonneesModif keeps its old bytes beyond that limit.
    if (m.Genre != GM_Suppression)
        std::copy_n(m.Donnees, std::min<size_t>(tampon_.size(), TailleMaxDonneesModif), tampon_.begin());
    return {};
}

TErreurPossedee TCustomNetTable::SauverTable()
{
    // Only the free-index list is copied at this level; a derived table has to save its records
    // itself. An earlier snapshot is replaced.
    sauvee_.reset(TTableauIndices::CreateCopie(&libres_));
    return nullptr;
}

TErreurPossedee TCustomNetTable::RestaurerTable(bool garder)
{
    if (!sauvee_)
        return TErreurPossedee(
            new TErreur(Format("%s.RestaurerTable : Impossible de restaurer une table non sauv\xE9" "e", {Nom()})));
    // The list is copied rather than moved, so that with garder true the snapshot stays usable for
    // another restore.
    libres_.Copier(*sauvee_);
    if (!garder)
        sauvee_.reset();
    return nullptr;
}

TErreurPossedee TCustomNetTable::LibererTableSauvee()
{
    if (!sauvee_)
        return TErreurPossedee(new TErreur(
            Format("%s.LibererTableSauvee : Impossible de lib\xE9rer une table non sauv\xE9" "e", {Nom()})));
    sauvee_.reset();
    return nullptr;
}

int32_t TCustomNetTable::TraiterArticleLu(const uint8_t*, void*)
{
    // The parameter is null, unlike in the modification events: a listener identifies the table by
    // the emitter.
    Notifier(EventsNetDonnee().TableArticleLu, nullptr);
    return 0;
}

// ---------------------------------------------------------------------------
// Merges

TErreurPossedee TCustomNetTable::TraiterFusion(int32_t a, TypeDemandeFusion& demande)
{
    // genresFusion_ holds one bit per kind: kind 3 needs bit 3, value 8. A kind above 7 or not
    // enabled is ignored and reported as success.
    if (demande.Genre > 7 || !((genresFusion_ >> demande.Genre) & 1))
        return nullptr;
    // Kind 0 goes to TraiterDemande1, kinds 1 to 7 to TraiterDemande2.
    return demande.Genre == 0 ? TraiterDemande1(a, demande) : TraiterDemande2(a, demande);
}

TErreurPossedee TCustomNetTable::FusionnerArticle(TCustomNetTable&, TypeDemandeFusion&) { return nullptr; }

namespace {
TErreurPossedee demande(TCustomNetTable& t, TypeEventId ev, TypeDemandeFusion& d)
{
    t.Notifier(ev, nullptr);
    // Whatever result the request holds once the listeners have run is moved out, so the caller
    // owns the error instead of d.
    return std::move(d.Resultat);
}
} // namespace

TErreurPossedee TCustomNetTable::TraiterDemande0(int32_t, TypeDemandeFusion& d)
{
    return demande(*this, EventsNetDonnee().TableDemande0, d);
}
TErreurPossedee TCustomNetTable::TraiterDemande1(int32_t, TypeDemandeFusion& d)
{
    return demande(*this, EventsNetDonnee().TableDemande1, d);
}
TErreurPossedee TCustomNetTable::TraiterDemande2(int32_t, TypeDemandeFusion& d)
{
    return demande(*this, EventsNetDonnee().TableDemande2, d);
}
TErreurPossedee TCustomNetTable::TraiterDemande3(int32_t, TypeDemandeFusion& d)
{
    return demande(*this, EventsNetDonnee().TableDemande3, d);
}

void TCustomNetTable::AjouterErreurFusion(TypeDemandeFusion& demande, TErreurPossedee resultat)
{
    if (resultat.Reussite())
        return;
    TErreur* fusion = demande.Resultat.Erreur();
    resultat.Rattacher(fusion, "Erreur pendant la fusion");
    // A first error needs an owner, so it is wrapped here. If the request already held one, it
    // still owns that chain, and wrapping it again would give it two owners.
    if (demande.Resultat.Reussite())
        demande.Resultat = TErreurPossedee(fusion);
}
