/*
 * Decides, parameter by parameter, which parts of a network order carry a value, and drives
 * writing and reading accordingly. A list given a format walks its items in order and hands each
 * one the format; the item looks the format's class up in its direction map and, when found, lets
 * the format work on it. Nothing in the stream marks an item that was skipped, so both ends must
 * hold the same items with the same directions. The installed factory builds lists whose items
 * start in the request only, until DefinirSens says otherwise.
 */
#include "messaging/ParametresReseau.h"

#include "messaging/OrdreReseau.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/RamasseMiettes.h"

// ---- TParametrePublieReseau ------------------------------------------------------

QZ_DEFINIR_CLASSE(TParametrePublieReseau, TParametrePublie)

TParametrePublieReseau::TParametrePublieReseau() : sens_{{nullptr, nullptr}} {}

// Like the default constructor, seeds only the nullptr key: a plain write works at once, but the
// item travels in no formatted part before DefinirSens is called.
TParametrePublieReseau::TParametrePublieReseau(TVierge v) : TParametrePublie(v), sens_{{nullptr, nullptr}} {}

bool TParametrePublieReseau::Voyage(const TCustomFormatSerialisation* format) const
{
    // The key is the format's exact class, with no walk up to a parent class.
    return sens_.count(format ? format->ClassType() : nullptr) != 0;
}

const TCustomFormatSerialisation* TParametrePublieReseau::SousFormat(const TCustomFormatSerialisation* format) const
{
    // nullptr comes back both for a format the item does not travel in and for one with no
    // sub-format; Voyage tells the two apart.
    auto it = sens_.find(format ? format->ClassType() : nullptr);
    return it == sens_.end() ? nullptr : it->second;
}

// Each call replaces the earlier choice, sub-format included: after direction 1, a call with 2
// removes the request key and adds the reply key. The nullptr key is never touched. The map does
// not own the sub-formats, which must outlive the parameter.
void TParametrePublieReseau::DefinirSens(int sens, const TCustomFormatSerialisation* sousFormat)
{
    const TClasse* requete = TFSModeRequete::Classe();
    const TClasse* reponse = TFSModeReponse::Classe();
    switch (sens) {
    case 1:
        sens_[requete] = sousFormat;
        sens_.erase(reponse);
        break;
    case 2:
        sens_.erase(requete);
        sens_[reponse] = sousFormat;
        break;
    case 3:
        sens_[requete] = sousFormat;
        sens_[reponse] = sousFormat;
        break;
    default:
        break;
    }
}

void TParametrePublieReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    // Leaves before touching the stream, as Deserialiser does, so that a skipped item costs no
    // byte on either side.
    if (!Voyage(fmt))
        return;
    if (fmt)
        fmt->Serialiser(this, f);
    else
        TParametrePublie::Serialiser(f, nullptr);
}

void TParametrePublieReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    if (!Voyage(fmt))
        return;
    if (fmt)
        fmt->Deserialiser(this, f);
    else
        TParametrePublie::Deserialiser(f, nullptr);
}

void TParametrePublieReseau::EcrireRequete(IFormatter& f)
{
    if (Parametre())
        Parametre()->Serialiser(f, SousFormat(TFSModeRequete::Instance()));
}

void TParametrePublieReseau::LireRequete(IFormatter& f)
{
    if (Parametre())
        Parametre()->Deserialiser(f, nullptr);
}

void TParametrePublieReseau::EcrireReponse(IFormatter& f)
{
    if (Parametre())
        Parametre()->Serialiser(f, SousFormat(TFSModeReponse::Instance()));
}

void TParametrePublieReseau::LireReponse(IFormatter& f)
{
    if (Parametre())
        Parametre()->Deserialiser(f, nullptr);
}

void TParametrePublieReseau::EcrireContenuObjet(IFormatter& f)
{
    // The direction map plays no part here: the value takes plain framing even when DefinirSens
    // set a sub-format.
    if (Parametre())
        Parametre()->Serialiser(f, nullptr);
}

void TParametrePublieReseau::LireContenuObjet(IFormatter& f)
{
    if (Parametre())
        Parametre()->Deserialiser(f, nullptr);
}

// ---- TListeParametresPubliesReseau ---------------------------------------------------

QZ_DEFINIR_CLASSE(TListeParametresPubliesReseau, TListeParametresPublies)

TListeParametresPubliesReseau::TListeParametresPubliesReseau(const TClasse* classe, const TClasse* classeElement)
    : TListeParametresPublies(classe, classeElement ? classeElement : TParametrePublieReseau::Classe())
{
}

TParametrePublieReseau* TListeParametresPubliesReseau::ParametreReseau(int32_t position) const
{
    if (position < 0 || position >= GetNombreElements())
        return nullptr;
    // An item of another class also gives nullptr, which is why the loops below test the pointer
    // and pass over it.
    return dynamic_cast<TParametrePublieReseau*>(Item(position));
}

void TListeParametresPubliesReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    if (!fmt) {
        TListeParametresPublies::Serialiser(f, fmt);
        return;
    }
    // With items of directions 1, 2 and 3, the request format writes the first and third, the
    // reply format the second and third.
    for (int32_t i = 0; i < GetNombreElements(); ++i)
        if (auto* p = ParametreReseau(i))
            p->Serialiser(f, fmt);
}

void TListeParametresPubliesReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    if (!fmt) {
        TListeParametresPublies::Deserialiser(f, fmt);
        return;
    }
    // No count is read from the stream: this list's own directions decide which records are
    // expected, and a mismatch with the writer would put a record into the wrong item.
    for (int32_t i = 0; i < GetNombreElements(); ++i)
        if (auto* p = ParametreReseau(i))
            p->Deserialiser(f, fmt);
}

// ---- TParametreObjetReseau -------------------------------------------------------------

template class TParametreTemplate<TMethodesParametreObjetReseau>;
QZ_DEFINIR_CLASSE(TParametreObjetReseau, TCustomParametre)

void TMethodesParametreObjetReseau::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation* h)
{
    f.EcrireObjet(v, h);
}

void TMethodesParametreObjetReseau::Lire(IFormatter& f, const TCustomFormatSerialisation* h, Valeur& v)
{
    // Replaces the previous value without freeing it, since the parameter does not own its object.
    v = f.LireObjet(h);
    if (!v)
        return;
    // A reference resolves to a live object, which stays its owner's; a new
    // object goes to the collector.
    auto* reseau = Supports<IObjetReseau>(v);
    // Compares addresses: the object registered under this identifier must be the very one just
    // read. An object without IObjetReseau, or one whose identifier finds another object or none,
    // counts as new.
    if (reseau && TGestionnaireIdentificationReseau::ObjetParIdentifiant(reseau->GetIdent()) == v)
        return;
    TSingletonRamasseMiettes::Ajouter(v);
}

std::string TMethodesParametreObjetReseau::Tracer(const Valeur& v, TCustomTraceur& t)
{
    return TracerObjetParametre(t, "IObjetReseau", v);
}

// ---- Module ----------------------------------------------------------------------------------

namespace {

TObject* creerListeReseau(const TClasse* classe)
{
    auto* liste = new TListeParametresPubliesReseau(classe);
    // Without this step the new items would know only the plain write and be left out of every
    // request.
    for (int32_t i = 0; i < liste->GetNombreElements(); ++i)
        if (auto* p = liste->ParametreReseau(i))
            p->DefinirSens(1);
    return liste;
}

} // namespace

void InitialiserParametresReseau()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TParametrePublieReseau::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TListeParametresPubliesReseau::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TParametreObjetReseau::Classe());
    TCustomParametre::EnregistrerPourType(TParametreObjetReseau::Classe(), "TObject");
    for (const char* type : {"TErreur", "Exception", "TTableauIndices", "TArrayOfNumero"})
        TCustomParametre::EnregistrerPourType(TParametreObject::Classe(), type);
    InstallerFabriqueParametresReseau(&creerListeReseau);
}
