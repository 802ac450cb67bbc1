/*
 * Runs orders on the executing side, hands them to an interlocutor on the sending side, and moves
 * their request and reply parts through a formatter. Each execution or reply read ends in
 * DefinirResultat, which holds the order's single result. An order arriving from outside comes in
 * through LireOrdreRecevable, which consults the allow-list before any object is made, so
 * Autoriser must have been called for its class beforehand.
 */
#include "messaging/OrdreReseau.h"

#include "runtime/AssociationStringClass.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"

namespace {

TFabriqueParametresPublies& fabriqueReseau()
{
    static TFabriqueParametresPublies f = nullptr;
    return f;
}

std::vector<const TClasse*>*& recevables()
{
    // Null until the first Autoriser and again after Finaliser, so readers have to test it.
    static std::vector<const TClasse*>* r = nullptr;
    return r;
}

} // namespace

void InstallerFabriqueParametresReseau(TFabriqueParametresPublies fabrique)
{
    fabriqueReseau() = fabrique;
}

// ---- TOrdreReseau ------------------------------------------------------------------

QZ_DEFINIR_CLASSE_ABSTRAITE(TOrdreReseau, TSerializable)
QZ_DEFINIR_CLASSE_ABSTRAITE(TCommandeReseau, TOrdreReseau)
QZ_DEFINIR_CLASSE_ABSTRAITE(TNotificationReseau, TCommandeReseau)
QZ_DEFINIR_CLASSE(TResultatOKOrdreReseau, TResultat)

TOrdreReseau::TOrdreReseau(TInterlocuteur* interlocuteur)
    : TSerializable(true),
      interlocuteur_(interlocuteur ? interlocuteur : TGestionnaireTypesInterlocuteur::InterlocuteurParDefaut())
{
}

TOrdreReseau::TOrdreReseau(TVierge v) : TSerializable(v) {}

TOrdreReseau::~TOrdreReseau()
{
    delete resultat_;
}

TErreur* TOrdreReseau::Erreur() const
{
    // The error stays the order's property and dies with it, or when the next result replaces it.
    return resultat_ && resultat_->EstErreur() ? dynamic_cast<TErreur*>(resultat_) : nullptr;
}

TObject* TOrdreReseau::CreerParametresPublies(const TClasse* classe) const
{
    if (fabriqueReseau())
        return fabriqueReseau()(classe);
    return TSerializable::CreerParametresPublies(classe);
}

void TOrdreReseau::DefinirResultat(TResultat* r)
{
    // Without this test, storing the current result again would delete it and keep a dangling
    // pointer.
    if (r == resultat_)
        return;
    delete resultat_;
    resultat_ = r;
    // The order deletes its result itself, so the collector of temporary objects must not free it
    // as well.
    if (resultat_)
        resultat_->RendrePermanent();
}

TResultat* TOrdreReseau::Executer()
{
    // When Traiter throws, DefinirResultat is not reached and the previous result stays in place.
    TResultat* r = Traiter();
    if (!r)
        r = new TResultatOKOrdreReseau();
    DefinirResultat(r);
    return resultat_;
}

TErreur* TOrdreReseau::ExecuterSelonComportement(const TComportementCS* comportement)
{
    if (!comportement)
        comportement = TComportementOrdreParDefaut::Instance();
    // Behaviours are singletons compared by address. The local one is handled here directly, and
    // its outcome is read back from the stored result, so success gives nullptr although
    // Resultat() is set.
    if (comportement == TComportementLocal::Instance()) {
        Executer();
        return Erreur();
    }
    return comportement->Executer(this, nullptr);
}

TErreur* TOrdreReseau::TransmettreAInterlocuteur()
{
    auto* i = dynamic_cast<TInterlocuteurReseau*>(interlocuteur_);
    if (!i)
        return new TErreur(Format("L'ordre r\xE9seau %s n'a pas d'interlocuteur r\xE9seau", {ClassName()}));
    return i->ExecuterOrdre(this);
}

void TOrdreReseau::EcrireRequete(IFormatter& f)
{
    // The parameter list goes first and the reply byte after it; LireRequete reads in the same
    // order, and both must change together.
    if (auto* liste = Supports<ISerializable>(Publies()))
        liste->Serialiser(f, TFSModeRequete::Instance());
    f.EcrireBooleen(reponseAttendue_);
}

void TOrdreReseau::LireRequete(IFormatter& f)
{
    if (auto* liste = Supports<ISerializable>(Publies()))
        liste->Deserialiser(f, TFSModeRequete::Instance());
    bool attendue = false;
    // The flag is stored only after a complete read, but the parameters read before it have
    // already been changed when this raises.
    if (f.LireBooleen(attendue) != 1)
        throw EReadError("Erreur de lecture du flux");
    reponseAttendue_ = attendue;
    RendreTemporaire();
}

void TOrdreReseau::EcrireReponse(IFormatter& f)
{
    if (auto* liste = Supports<ISerializable>(Publies()))
        liste->Serialiser(f, TFSModeReponse::Instance());
    f.EcrireObjet(resultat_, nullptr);
}

void TOrdreReseau::LireReponse(IFormatter& f)
{
    if (auto* liste = Supports<ISerializable>(Publies()))
        liste->Deserialiser(f, TFSModeReponse::Instance());
    // The old result goes before the new one is read, so a read that raises leaves no result
    // rather than that of an earlier execution.
    DefinirResultat(nullptr);
    DefinirResultat(LireObjetDe<TResultat>(f).release());
    RendreTemporaire();
}

void TOrdreReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    if (fmt)
        fmt->Serialiser(this, f);
    else
        TSerializable::Serialiser(f, fmt);
}

void TOrdreReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    if (fmt)
        fmt->Deserialiser(this, f);
    else
        TSerializable::Deserialiser(f, fmt);
}

TCommandeReseau::TCommandeReseau(TInterlocuteur* interlocuteur) : TOrdreReseau(interlocuteur)
{
    reponseAttendue_ = false;
}

TErreur* TNotificationReseau::EnvoyerAsynchrone()
{
    auto* i = dynamic_cast<TInterlocuteurReseau*>(Interlocuteur());
    // A nullptr return therefore does not prove that anything was sent: it also covers a missing
    // network interlocutor and any other behaviour.
    if (!i || i->Comportement() != TComportementAsynchrone::Instance())
        return nullptr;
    return i->ExecuterOrdre(this);
}

TResultatOKOrdreReseau::TResultatOKOrdreReseau() = default;

std::string TResultatOKOrdreReseau::GetTexte()
{
    return "Traitement de l'ordre r\xE9seau : pas d'erreur";
}

// ---- Allow-list ----------------------------------------------------------------------

void TOrdresRecevables::Autoriser(const TClasse* classe)
{
    if (!classe)
        return;
    // The list and its finaliser are set up together on first use; a class allowed after Finaliser
    // starts a new list the same way.
    if (!recevables()) {
        recevables() = new std::vector<const TClasse*>();
        TClasseFinalisable::Enregistrer<TOrdresRecevables>();
    }
    for (const TClasse* c : *recevables())
        if (c == classe)
            return;
    recevables()->push_back(classe);
    TGestionnaireNomsDeClasse::EnregistrerClasse(classe);
}

const TClasse* TOrdresRecevables::ClasseAutorisee(const std::string& nomClasse)
{
    if (!recevables())
        return nullptr;
    // The first class of that name decides: if it cannot be created or does not descend from
    // TOrdreReseau, the answer is nullptr without looking further.
    for (const TClasse* c : *recevables())
        if (c->ClassName() == nomClasse)
            return c->EstCreable() && c->InheritsFrom(TOrdreReseau::Classe()) ? c : nullptr;
    return nullptr;
}

void TOrdresRecevables::Finaliser()
{
    delete recevables();
    recevables() = nullptr;
}

std::unique_ptr<TOrdreReseau> LireOrdreRecevable(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    std::string nom;
    if (f.LireChaine(nom) < 0 || f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
    // The name is checked before anything else is read, so a refused class is never instantiated.
    // After a refusal the names already read are consumed and the rest of the order is still in
    // the stream, so the caller cannot simply read on.
    const TClasse* classe = TOrdresRecevables::ClasseAutorisee(nom);
    if (!classe || !fmt)
        return nullptr;
    std::string nomFormat;
    if (f.LireChaine(nomFormat) < 0 || f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
    if (nomFormat != fmt->ClassName())
        return nullptr;
    std::unique_ptr<TObject> o(fmt->CreerObjet(classe, f));
    auto* ordre = dynamic_cast<TOrdreReseau*>(o.get());
    if (!ordre)
        return nullptr;
    // Ownership passes from one pointer to the other only once the cast has succeeded; before
    // that, o frees the object on each early exit.
    o.release();
    return std::unique_ptr<TOrdreReseau>(ordre);
}

void InitialiserOrdreReseau()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TResultatOKOrdreReseau::Classe());
}
