/*
 * Gives network objects an identifier, finds them again by it, and provides the formats that write
 * and read them in different forms. The registry maps identifiers to live objects; the reference
 * and content formats send an identifier and resolve it there on reading, while the request, reply
 * and declaration formats build a new object. TInfoDeclarationObjetReseau carries a class name and
 * an identifier, and its Appliquer puts that identifier on a local object and registers it, after
 * which references to it can be resolved. TDeclarationObjetsReseau owns a list of such
 * declarations and transports it as one array.
 */
#include "messaging/ObjetReseau.h"

#include "runtime/ArrayOfObject.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"

namespace {

// Returns a reference to the pointer itself, so that Enregistrer can create the registry and
// Finaliser can reset it to null.
TAssociationIdentifiantObject*& registre()
{
    static TAssociationIdentifiantObject* r = nullptr;
    return r;
}

// An identifier is null only if every byte is zero; it marks an object that has not been given
// one.
bool estNul(const TGUID& g)
{
    for (uint8_t o : g.Octets)
        if (o)
            return false;
    return true;
}

// Blank instance of a class, its AfterConstruction run by the caller.
std::unique_ptr<TObject> instanceVierge(const TClasse* classe)
{
    std::unique_ptr<TObject> o(classe ? classe->CreerVierge() : nullptr);
    if (!o)
        throw EReadError(Format("Classe non instanciable : %s", {classe ? classe->ClassName() : std::string("?")}));
    return o;
}

// The general "create and read" rule of a format.
TObject* creerEtLire(const TCustomFormatSerialisation& format, const TClasse* classe, IFormatter& f)
{
    // If reading or AfterConstruction throws, the unique_ptr frees the half-built object.
    std::unique_ptr<TObject> o = instanceVierge(classe);
    format.Deserialiser(o.get(), f);
    // Run after the read, so that AfterConstruction sees the fields loaded from the stream.
    // Ownership then passes to the caller.
    o->AfterConstruction();
    return o.release();
}

} // namespace

// ---- Registry ------------------------------------------------------------------

bool TGestionnaireIdentificationReseau::Enregistrer(TObject* objet)
{
    auto* o = Supports<IObjetReseau>(objet);
    if (!o)
        return false;
    // An identifier already present is kept, which lets an object be registered under one received
    // from elsewhere; a new one is generated only when it is null.
    TGUID ident = o->GetIdent();
    if (estNul(ident)) {
        NouvelIdentifiant(ident);
        o->SetIdent(ident);
    }
    if (!registre()) {
        // Built with false, where the registry of kinds, which owns its values, passes true: the
        // objects here belong to others and should be withdrawn with Retirer before they are
        // destroyed.
        registre() = new TAssociationIdentifiantObject(false);
        TClasseFinalisable::Enregistrer<TGestionnaireIdentificationReseau>();
    }
    registre()->Associer(ident, objet);
    return true;
}

bool TGestionnaireIdentificationReseau::Retirer(TObject* objet)
{
    // Without a registry the object keeps its identifier; it is cleared only further down.
    if (!registre())
        return false;
    auto* o = Supports<IObjetReseau>(objet);
    if (!o)
        return false;
    const TGUID ident = o->GetIdent();
    if (estNul(ident))
        return false;
    bool retire = false;
    // The entry is removed only if it still points to this object. If A and B share an identifier
    // and the registry holds B, withdrawing A leaves B in place and returns false.
    if (registre()->Valeur(ident) == objet) {
        registre()->SupprimerCle(ident);
        retire = true;
    }
    // Cleared even when no entry was removed, so a later Enregistrer gives the object a new
    // identifier.
    o->SetIdent(TGUID{});
    return retire;
}

TObject* TGestionnaireIdentificationReseau::ObjetParIdentifiant(const TGUID& ident)
{
    // Null means either that no registry exists or that the identifier is unknown.
    return registre() ? registre()->Valeur(ident) : nullptr;
}

void TGestionnaireIdentificationReseau::Finaliser()
{
    delete registre();
    registre() = nullptr;
}

// ---- Formats -------------------------------------------------------------------

QZ_DEFINIR_CLASSE(TFSModeRequete, TCustomFormatSerialisation)
QZ_DEFINIR_CLASSE(TFSModeReponse, TCustomFormatSerialisation)
QZ_DEFINIR_CLASSE(TFSDeclarationObjet, TCustomFormatSerialisation)
QZ_DEFINIR_CLASSE(TFSObjetParReference, TCustomFormatSerialisation)
QZ_DEFINIR_CLASSE(TFSContenuObjet, TFSObjetParReference)

const TFSModeRequete* TFSModeRequete::Instance()
{
    static const TFSModeRequete f;
    return &f;
}

void TFSModeRequete::Serialiser(TObject* objet, IFormatter& formatter) const
{
    // An object without the interface writes nothing and raises no error. Deserialiser likewise
    // reads nothing for it, so both ends must agree on whether the class implements
    // ISerialisableRequete.
    if (auto* s = Supports<ISerialisableRequete>(objet))
        s->EcrireRequete(formatter);
}

void TFSModeRequete::Deserialiser(TObject* objet, IFormatter& formatter) const
{
    if (auto* s = Supports<ISerialisableRequete>(objet))
        s->LireRequete(formatter);
}

TObject* TFSModeRequete::CreerObjet(const TClasse* classe, IFormatter& formatter) const
{
    // Passes this format along, so the new object is filled by LireRequete; the caller owns the
    // result.
    return creerEtLire(*this, classe, formatter);
}

const TFSModeReponse* TFSModeReponse::Instance()
{
    static const TFSModeReponse f;
    return &f;
}

void TFSModeReponse::Serialiser(TObject* objet, IFormatter& formatter) const
{
    // Same silent rule as the request format, with ISerialisableReponse deciding.
    if (auto* s = Supports<ISerialisableReponse>(objet))
        s->EcrireReponse(formatter);
}

void TFSModeReponse::Deserialiser(TObject* objet, IFormatter& formatter) const
{
    if (auto* s = Supports<ISerialisableReponse>(objet))
        s->LireReponse(formatter);
}

TObject* TFSModeReponse::CreerObjet(const TClasse* classe, IFormatter& formatter) const
{
    return creerEtLire(*this, classe, formatter);
}

const TFSDeclarationObjet* TFSDeclarationObjet::Instance()
{
    static const TFSDeclarationObjet f;
    return &f;
}

void TFSDeclarationObjet::Serialiser(TObject* objet, IFormatter& formatter) const
{
    // Writes what the object declares about itself through IDeclarable; the identifier is not
    // added here.
    if (auto* s = Supports<IDeclarable>(objet))
        s->EcrireDeclaration(formatter);
}

void TFSDeclarationObjet::Deserialiser(TObject* objet, IFormatter& formatter) const
{
    if (auto* s = Supports<IDeclarable>(objet))
        s->LireDeclaration(formatter);
}

TObject* TFSDeclarationObjet::CreerObjet(const TClasse* classe, IFormatter& formatter) const
{
    return creerEtLire(*this, classe, formatter);
}

const TFSObjetParReference* TFSObjetParReference::Instance()
{
    static const TFSObjetParReference f;
    return &f;
}

void TFSObjetParReference::Serialiser(TObject* objet, IFormatter& formatter) const
{
    if (auto* s = Supports<IIdentifiable>(objet))
        s->EcrireIdent(formatter);
}

void TFSObjetParReference::Deserialiser(TObject* objet, IFormatter& formatter) const
{
    if (auto* s = Supports<IIdentifiable>(objet))
        s->LireIdent(formatter);
}

// Returns the live object already registered, not a new one, so the caller must not free it as it
// would the result of the request or reply formats. Null when the identifier is unknown or the
// class has no IObjetReseau.
TObject* TFSObjetParReference::CreerObjet(const TClasse* classe, IFormatter& formatter) const
{
    // Serves only to read the identifier in the class's own way; it is neither registered nor
    // given its AfterConstruction.
    std::unique_ptr<TObject> temporaire = instanceVierge(classe);
    // The qualified name switches off virtual dispatch. When TFSContenuObjet::CreerObjet comes
    // through here, a virtual call would pick its override and read the content into the temporary
    // instead of the live object.
    TFSObjetParReference::Deserialiser(temporaire.get(), formatter);
    auto* o = Supports<IObjetReseau>(temporaire.get());
    if (!o)
        return nullptr;
    TObject* trouve = TGestionnaireIdentificationReseau::ObjetParIdentifiant(o->GetIdent());
    // The temporary drops the borrowed identifier, so its destructor does not run while it still
    // carries that of the live object.
    o->SetIdent(TGUID{});
    return trouve;
}

const TFSContenuObjet* TFSContenuObjet::Instance()
{
    static const TFSContenuObjet f;
    return &f;
}

void TFSContenuObjet::Serialiser(TObject* objet, IFormatter& formatter) const
{
    // Identifier first, content second: the reader has to find the target object before it can
    // load anything into it.
    TFSObjetParReference::Serialiser(objet, formatter);
    if (auto* s = Supports<ISerialisableContenu>(objet))
        s->EcrireContenuObjet(formatter);
}

void TFSContenuObjet::Deserialiser(TObject* objet, IFormatter& formatter) const
{
    // Here the given object itself takes the identifier read; the registry is not updated, unlike
    // with Appliquer.
    TFSObjetParReference::Deserialiser(objet, formatter);
    if (auto* s = Supports<ISerialisableContenu>(objet))
        s->LireContenuObjet(formatter);
}

TObject* TFSContenuObjet::CreerObjet(const TClasse* classe, IFormatter& formatter) const
{
    // Consumes just the identifier and leaves the stream at the start of the content.
    TObject* trouve = TFSObjetParReference::CreerObjet(classe, formatter);
    auto* contenu = Supports<ISerialisableContenu>(trouve);
    if (contenu) {
        // The content overwrites the state of the live object in place.
        contenu->LireContenuObjet(formatter);
        return trouve;
    }
    // Without a live object (or one that has no content) the content that
    // follows cannot be stepped over: the rest of the stream would be read
    // from the wrong place.
    if (!trouve) {
        // A trial instance tells whether the class has content at all. If not, nothing follows the
        // identifier in the stream and a null result is harmless to the reads after it.
        std::unique_ptr<TObject> essai = instanceVierge(classe);
        if (Supports<ISerialisableContenu>(essai.get()))
            throw EReadError(Format("Objet r\xE9seau inconnu : %s", {classe->ClassName()}));
    }
    return trouve;
}

// ---- Declarations ----------------------------------------------------------------

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomInfoDeclaration, TCustomSerializable)
QZ_DEFINIR_CLASSE(TInfoDeclarationObjetReseau, TCustomInfoDeclaration)
QZ_DEFINIR_CLASSE(TDeclarationObjetsReseau, TCustomSerializable)

TInfoDeclarationObjetReseau::TInfoDeclarationObjetReseau(TObject* objet)
{
    // An object without IObjetReseau still gives its class name; only the identifier is left
    // unset.
    if (auto* o = Supports<IObjetReseau>(objet))
        ident_ = o->GetIdent();
    if (objet)
        nomClasse_ = objet->ClassName();
}

void TInfoDeclarationObjetReseau::Appliquer(TObject* objet)
{
    auto* o = Supports<IObjetReseau>(objet);
    if (!o)
        return;
    // Must come before SetIdent: Retirer finds the old entry by the object's current identifier,
    // and changing it first would leave the old key pointing to this object.
    TGestionnaireIdentificationReseau::Retirer(objet);
    o->SetIdent(ident_);
    // If ident_ is null, Enregistrer generates an identifier for the object, and ident_ is not
    // updated with it.
    TGestionnaireIdentificationReseau::Enregistrer(objet);
}

void TInfoDeclarationObjetReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomInfoDeclaration::Serialiser(f, fmt);
    // Name then identifier, the order in which Deserialiser reads them.
    f.EcrireChaine(nomClasse_);
    EcrireIdentifiant(ident_, f);
}

void TInfoDeclarationObjetReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomInfoDeclaration::Deserialiser(f, fmt);
    // Both values are read into locals and stored only once complete, so a truncated stream throws
    // and leaves the previous name and identifier untouched.
    std::string nom;
    if (f.LireChaine(nom) < 0 || f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
    TGUID ident;
    LireIdentifiant(ident, f);
    if (f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
    nomClasse_ = std::move(nom);
    ident_ = ident;
}

TDeclarationObjetsReseau::TDeclarationObjetsReseau()
    : liste_(std::make_unique<std::vector<TCustomInfoDeclaration*>>())
{
}

TDeclarationObjetsReseau::~TDeclarationObjetsReseau()
{
    vider();
}

void TDeclarationObjetsReseau::vider()
{
    if (!liste_)
        return;
    // The vector holds plain pointers, so clearing or replacing it without this loop would leak
    // the declarations.
    for (auto* d : *liste_)
        delete d;
    liste_->clear();
}

int32_t TDeclarationObjetsReseau::NombreDeclarations() const
{
    return liste_ ? static_cast<int32_t>(liste_->size()) : 0;
}

// The list keeps ownership; a position out of range gives null, not an exception.
TCustomInfoDeclaration* TDeclarationObjetsReseau::Declaration(int32_t position) const
{
    if (!liste_ || position < 0 || position >= NombreDeclarations())
        return nullptr;
    return (*liste_)[static_cast<size_t>(position)];
}

// Ownership passes with the call in either case: without a list the declaration is destroyed at
// once. A null declaration is ignored and takes no position.
void TDeclarationObjetsReseau::AjouterDeclaration(TCustomInfoDeclaration* declaration)
{
    if (!liste_) {
        delete declaration;
        return;
    }
    if (declaration)
        liste_->push_back(declaration);
}

// The caller becomes the owner, and later elements move down: taking position 0 from [A, B, C]
// leaves B at 0 and C at 1.
TCustomInfoDeclaration* TDeclarationObjetsReseau::ExtraireDeclaration(int32_t position)
{
    if (!liste_ || position < 0 || position >= NombreDeclarations())
        return nullptr;
    TCustomInfoDeclaration* d = (*liste_)[static_cast<size_t>(position)];
    liste_->erase(liste_->begin() + position);
    return d;
}

void TDeclarationObjetsReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Serialiser(f, fmt);
    // The list travels as one framed array of objects (not freeing them).
    TArrayOfTObject tableau(32, true, false, false);
    for (int32_t i = 0; i < NombreDeclarations(); ++i)
        tableau.Ajouter((*liste_)[static_cast<size_t>(i)]);
    // An empty or absent list still writes an array, so the reader has one object to read in each
    // case.
    f.EcrireObjet(&tableau, nullptr);
}

void TDeclarationObjetsReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Deserialiser(f, fmt);
    auto tableau = LireObjetDe<TArrayOfTObject>(f);
    // The new list is built apart from liste_, so a failure while reading leaves the current
    // declarations as they were.
    auto lue = std::make_unique<std::vector<TCustomInfoDeclaration*>>();
    if (tableau) {
        // Taken out slot by slot: emptying a slot never frees its element.
        std::vector<TObject*> elements;
        for (int32_t p = 0; p < tableau->GetNombreTotalElements(); ++p) {
            // Empty slots are skipped and the order kept: slots [A, empty, B] give a list with A
            // at 0 and B at 1.
            if (tableau->CaseVide(p))
                continue;
            if (TObject* o = tableau->GetElementPhysique(p))
                elements.push_back(o);
            // Done before any element is deleted below, so the array no longer refers to it when
            // it is destroyed itself.
            tableau->ViderCase(p);
        }
        std::string intrus;
        for (TObject* o : elements) {
            if (auto* d = dynamic_cast<TCustomInfoDeclaration*>(o))
                lue->push_back(d);
            else {
                // The loop carries on after an intruder so that each element ends up either in lue
                // or freed; with several intruders, the last name is the one reported.
                intrus = o->ClassName();
                delete o;
            }
        }
        if (!intrus.empty()) {
            // Frees the valid declarations as well. ErreurClasseInattendue must not return,
            // because lue then holds deleted pointers.
            for (auto* d : *lue)
                delete d;
            ErreurClasseInattendue(intrus);
        }
    }
    // Reached only after a complete read. If no array came back, the list simply becomes empty.
    vider();
    liste_ = std::move(lue);
}

void InitialiserObjetReseau()
{
    // Registers the concrete classes defined in this module; TCustomInfoDeclaration is left out
    // because it is abstract and cannot be instantiated from a stream.
    TGestionnaireNomsDeClasse::EnregistrerClasse(TFSModeRequete::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TFSModeReponse::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TFSDeclarationObjet::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TFSObjetParReference::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TFSContenuObjet::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TInfoDeclarationObjetReseau::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TDeclarationObjetsReseau::Classe());
}
