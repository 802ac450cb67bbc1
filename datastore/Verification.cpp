/*
 * Runs consistency checks over trees of verifiable objects and gathers their failures into one
 * error. A request enters through TSingletonVerifiables, whose service passes it to each
 * registered object; a TCustomVerifiable passes it on to its children, while a
 * TVerificationArticle first applies its own rule, with repeated passes when correction is on.
 * Each level keeps only the options that it shares with the request, so options can shrink on the
 * way down but not grow. The Arret flag travels back up to stop the levels above. A verifiable
 * that reports an error switches itself off.
 */
#include "datastore/Verification.h"

#include "runtime/Erreur.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/Collectable.h"
#include "runtime/ServiceOstral.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <memory>

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomVerifiable, TObjetInterfacable)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificationArticle, TCustomVerifiable)

TypeEventId EventErreursVerification = 0;

std::string TChaineVerification::NomGenre(int32_t genre)
{
    switch (genre) {
    case OV_Globale: return "OV_Globale";
    case OV_Partielle: return "OV_Partielle";
    default: return "Inconnu";
    }
}

std::string TChaineVerification::NomOption(int32_t option)
{
    // The position in the array is the option's value, so the order must follow the enum. A new
    // option also needs the bound of 4 raised, both here and in TexteOptions.
    static const char* const noms[] = {"OV_AvecCorrection", "OV_ArretSurErreur", "OV_AvecTrace", "OV_AvecMessage"};
    return option >= 0 && option < 4 ? noms[option] : "Inconnu";
}

std::string TChaineVerification::TexteOptions(TypeOptionsVerification options)
{
    return TexteEnsembleParIntervalles(
        4, [&](int i) { return options.Contient(static_cast<TypeOptionVerification>(i)); }, NomOption);
}

TOptionsVerification::TOptionsVerification(TypeGenreVerification genre, TypeOptionsVerification options,
                                           bool temporaire)
    : TObjetTemporaire(temporaire), Genre(genre), Options(options)
{
}

// ---------------------------------------------------------------------------
// TCustomVerifiable

TCustomVerifiable::TCustomVerifiable(bool possedeFils, TObject* controleur)
    : TObjetInterfacable(controleur), possede_(possedeFils)
{
}

TCustomVerifiable::~TCustomVerifiable()
{
    if (possede_)
        for (TCustomVerifiable* f : fils_)
            delete f;
}

// Returns the child's position, or -1 for null. When possede_ is set the destructor deletes each
// entry, so a child must be added only once and not freed elsewhere.
int32_t TCustomVerifiable::AjouterVerifiable(TCustomVerifiable* fils)
{
    if (!fils)
        return -1;
    fils_.push_back(fils);
    return static_cast<int32_t>(fils_.size() - 1);
}

// Called by Verifier after an error: later runs then return at once, without an error, until
// SetVerificationActive(true) is called.
void TCustomVerifiable::DesactiverVerification(TOptionsVerification*, TResultat*)
{
    SetVerificationActive(false);
}

void TCustomVerifiable::SetVerificationActive(bool active)
{
    // Setting the same value again returns early, so the handler hears only real changes.
    if (active == active_)
        return;
    active_ = active;
    if (SurChangementVerificationActive)
        SurChangementVerificationActive(this);
}

// Options reach the children present at the time of the call; a child added later does not receive
// them.
void TCustomVerifiable::AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification o)
{
    options_[genre & 1] = options_[genre & 1] + o;
    for (TCustomVerifiable* f : fils_)
        f->AjouterOptions(genre, o);
}

void TCustomVerifiable::RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification o)
{
    options_[genre & 1] = options_[genre & 1] - o;
    for (TCustomVerifiable* f : fils_)
        f->RetirerOptions(genre, o);
}

TErreurPossedee TCustomVerifiable::Verifier(TOptionsVerification* o)
{
    if (!active_ || !o || o->Arret)
        return nullptr;
    // Only options set on both sides survive. A request with correction and trace, on an object
    // that allows correction only, runs with correction alone. An empty intersection means that
    // nothing is checked.
    const TypeOptionsVerification commun = o->Options * options_[o->Genre & 1];
    if (commun.Vide())
        return nullptr;
    auto* p = new TOptionsVerification(o->Genre, commun, true);
    TErreur* resultat = nullptr;
    // Copies the stop flag back to the caller's options on every way out of the method, exceptions
    // included.
    struct Retour {
        TOptionsVerification* o;
        TOptionsVerification* p;
        ~Retour() { o->Arret = p->Arret; }
    } retour{o, p};
    for (TCustomVerifiable* f : fils_) {
        if (TErreurPossedee e = f->Verifier(p); e.Echec()) {
            e.Rattacher(resultat, "TCustomVerifiable.Verifier");
            // Without this option the remaining children are still checked and their errors join
            // the same result.
            if (commun.Contient(OV_ArretSurErreur))
                break;
        }
        if (p->Arret)
            break;
    }
    if (resultat)
        DesactiverVerification(o, resultat);
    return TErreurPossedee(resultat);
}

// ---------------------------------------------------------------------------
// TVerificationArticle

TVerificationArticle::TVerificationArticle() : TCustomVerifiable(true, nullptr)
{
    AjouterOptions(OV_Globale, {OV_AvecCorrection});
    AjouterOptions(OV_Partielle, {OV_AvecCorrection});
}

// Clearing Repeter ends the loop in Verifier after one failing pass. A rule that wants to be
// checked again after a correction has to leave Repeter true here.
TResultat* TVerificationArticle::InitialiserOptions(TOptionsVerificationArticle& options)
{
    options.Repeter = false;
    return nullptr;
}

TErreurPossedee TVerificationArticle::Verifier(TOptionsVerification* o)
{
    if (!active_ || !o)
        return nullptr;
    const TypeOptionsVerification commun = o->Options * options_[o->Genre & 1];
    if (commun.Vide())
        return nullptr;
    TOptionsVerificationArticle p(o->Genre, commun, false);
    TErreur* resultat = nullptr;
    const std::string contexte = ClassName();
    // Stops on an explicit request, or on a first error when the options ask for it.
    auto arreter = [&] { return p.Arret || (resultat && commun.Contient(OV_ArretSurErreur)); };
    bool fini = false;
    while (p.Repeter) {
        TErreurPossedee e = VerifierArticle(p);
        if (e.Reussite())
            break;
        // Only the first failure is attached, so repeated passes do not report the same fault
        // again. A rule that passes after correction therefore still returns that first error.
        if (p.Passes == 0)
            e.Rattacher(resultat, contexte);
        if (commun.Contient(OV_AvecCorrection)) {
            // Bounds the correction loop. With a limit of 3, and Passes starting at 0, the fourth
            // failing call gives up; the children are still checked afterwards.
            if (p.Passes >= PassesMaximalesCorrection) {
                // A correction that never makes the rule pass: give up.
                TErreur::Rattacher(new TErreur(Format("%s : correction abandonn\xE9" "e apr\xE8s %d passes",
                                                      {contexte, p.Passes})),
                                   resultat, contexte);
                break;
            }
            ++p.Passes;
            if (TResultat* r = InitialiserOptions(p)) {
                if (!resultat)
                    resultat = new TErreur(contexte);
                resultat->AjouterResultat(r);
            }
        } else {
            p.Repeter = false;
        }
        if (arreter()) {
            fini = true;
            break;
        }
    }
    // A stop during the rule's own passes skips the children entirely.
    if (!fini) {
        for (TCustomVerifiable* f : fils_) {
            f->Verifier(&p).Rattacher(resultat, contexte);
            if (arreter())
                break;
        }
    }
    if (resultat)
        DesactiverVerification(&p, resultat);
    o->Arret = p.Arret;
    // ArticleSuivant exists only in the article form of the options, so callers must pass a
    // TOptionsVerificationArticle; other types raise EInvalidCast here, once the checks have run.
    auto* oa = dynamic_cast<TOptionsVerificationArticle*>(o);
    if (!oa)
        throw EInvalidCast("Transtypage de classe incorrect");
    oa->ArticleSuivant = p.ArticleSuivant;
    return TErreurPossedee(resultat);
}

// ---------------------------------------------------------------------------
// The service

namespace {
class TServiceVerifiables : public TServiceOstral {
public:
    TServiceVerifiables() : TServiceOstral("TSingletonVerifiables", nullptr) {}
    std::vector<TObject*> verifiables;
    TypeOptionsVerification options = TypeOptionsVerification::Toutes();

    TErreur* Verifier(TOptionsVerification* o)
    {
        if (!o || !GetActif())
            return nullptr;
        const TypeOptionsVerification commun = options * o->Options;
        if (commun.Vide())
            return nullptr;
        auto* p = new TOptionsVerification(o->Genre, commun, true);
        TErreur* resultat = nullptr;
        // Iterates over a copy, because a check may register or remove verifiables and so
        // invalidate iterators on the live list.
        const std::vector<TObject*> instantane = verifiables;
        for (TObject* v : instantane)
            if (auto* iv = Supports<IVerifiable>(v))
                iv->Verifier(p).Rattacher(resultat, "TServiceVerifiables.Verifier");
        // Subscribers are notified once per run with the combined error, which is then still
        // returned to the caller.
        if (resultat)
            Notifier(EventErreursVerification, resultat);
        return resultat;
    }

protected:
    // When the service runs by itself, it makes a global check with its own option set.
    TObject* Traiter() override
    {
        TOptionsVerification o(OV_Globale, options, false);
        return Verifier(&o);
    }
};

std::unique_ptr<TServiceVerifiables>& serviceVerifiables()
{
    static std::unique_ptr<TServiceVerifiables> s;
    return s;
}
} // namespace

void TSingletonVerifiables::Initialiser()
{
    if (serviceVerifiables())
        return;
    // The event identifier is allocated once and survives Finaliser, so a service created later
    // uses the same one.
    if (EventErreursVerification == 0)
        EventErreursVerification = TObjetAbonnant::NouvelEventId();
    serviceVerifiables() = std::make_unique<TServiceVerifiables>();
    TServicesApplication::Enregistrer(serviceVerifiables().get(), 0, 0, false);
    TClasseFinalisable::Enregistrer(&TSingletonVerifiables::Finaliser);
}

// Returns false for an object without IVerifiable and for one already listed, so no object is
// checked twice in a run.
bool TSingletonVerifiables::Ajouter(TObject* o)
{
    if (!Supports<IVerifiable>(o))
        return false;
    Initialiser();
    auto& l = serviceVerifiables()->verifiables;
    if (std::find(l.begin(), l.end(), o) != l.end())
        return false;
    l.push_back(o);
    return true;
}

bool TSingletonVerifiables::Retirer(TObject* o)
{
    if (!serviceVerifiables())
        return false;
    auto& l = serviceVerifiables()->verifiables;
    auto it = std::find(l.begin(), l.end(), o);
    if (it == l.end())
        return false;
    l.erase(it);
    return true;
}

void TSingletonVerifiables::SetActif(bool actif)
{
    Initialiser();
    serviceVerifiables()->SetActif(actif);
}

// Unlike SetActif, this does not create the service; before initialisation the answer is false.
bool TSingletonVerifiables::EstActif()
{
    return serviceVerifiables() && serviceVerifiables()->GetActif();
}

TErreurPossedee TSingletonVerifiables::Verifier(TOptionsVerification* options)
{
    Initialiser();
    // The service returns a raw pointer, and the wrapper makes the caller its owner.
    return TErreurPossedee(serviceVerifiables()->Verifier(options));
}

void TSingletonVerifiables::AbonnerErreurs(TObject* abonne)
{
    Initialiser();
    serviceVerifiables()->AjouterAbonne(abonne, TypeListeEventId{EventErreursVerification});
}

void TSingletonVerifiables::DesabonnerErreurs(TObject* abonne)
{
    if (serviceVerifiables())
        serviceVerifiables()->RetirerAbonne(abonne);
}

void TSingletonVerifiables::Finaliser()
{
    if (!serviceVerifiables())
        return;
    // Unregistered before being destroyed, so the application's service list does not keep a
    // pointer to a freed object. A later Ajouter starts with a new, empty service.
    TServicesApplication::Desenregistrer(serviceVerifiables().get());
    serviceVerifiables().reset();
}
