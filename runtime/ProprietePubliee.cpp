/*
 * Builds, serialises and traces the descriptions of a class's published properties. Constructing a
 * list runs Construire, which walks the declarations of the described class and makes the items
 * through CreerDepuisInfo and Creer; these end in the virtual Initialiser, so a descendant item
 * class fills its own fields. Deserialiser bypasses that path: it sets the fields directly and
 * turns class names back into descriptors through TGestionnaireNomsDeClasse, where
 * InitialiserProprietesPubliees registers both classes.
 */
#include "runtime/ProprietePubliee.h"

#include "runtime/GestionnaireNomsDeClasse.h"

#include <memory>

QZ_DEFINIR_CLASSE(TProprietePubliee, TCustomSerializable)
QZ_DEFINIR_CLASSE(TListeProprietesPubliees, TArrayOfTObject)

namespace {

std::string nomDe(const TClasse* c)
{
    return c ? c->ClassName() : std::string();
}

} // namespace

TProprietePubliee::TProprietePubliee() : ClassePropriete(TObject::Classe()) {}

TProprietePubliee::TProprietePubliee(TVierge v) : TCustomSerializable(v) {}

TProprietePubliee* TProprietePubliee::Creer(const TClasse* classeItem, const TClasse* proprietaire,
                                            const std::string& libelle, const std::string& nomDuType,
                                            TTypeKind type, const TClasse* classe, bool stocke)
{
    // A null or unrelated class is refused here, before any object is allocated.
    if (!classeItem || !classeItem->InheritsFrom(TProprietePubliee::Classe()))
        throw EInvalidCast("Transtypage de classe incorrect");
    // The smart pointer owns the object until Initialiser has returned, so an exception thrown
    // there frees it; release() then passes ownership to the caller.
    std::unique_ptr<TObject> o(classeItem->CreerVierge());
    auto* p = dynamic_cast<TProprietePubliee*>(o.get());
    if (!p)
        throw EInvalidCast("Transtypage de classe incorrect");
    p->traceActive_ = true;
    p->Initialiser(proprietaire, libelle, nomDuType, type, classe, stocke);
    o.release();
    return p;
}

TProprietePubliee* TProprietePubliee::CreerDepuisInfo(const TClasse* classeItem, const TClasse* proprietaire,
                                                      const TInfoPropriete& info)
{
    // The declared class counts only for tkClass; another kind, or a tkClass declaration without a
    // class, falls back to TObject.
    const TClasse* classe = info.Type == tkClass && info.Classe ? info.Classe : TObject::Classe();
    return Creer(classeItem, proprietaire, info.Nom, info.NomDuType, info.Type, classe, info.Stocke);
}

void TProprietePubliee::Initialiser(const TClasse* proprietaire, const std::string& libelle,
                                    const std::string& nomDuType, TTypeKind type, const TClasse* classe,
                                    bool stocke)
{
    ClasseProprietaire = proprietaire;
    Libelle = libelle;
    // "Integer" becomes "INTEGER" here; Deserialiser does no such conversion and keeps the name as
    // it was read.
    NomDuType = UpperCase(nomDuType);
    Type = type;
    ClassePropriete = classe ? classe : TObject::Classe();
    Stocke = stocke;
}

void TProprietePubliee::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Serialiser(f, fmt);
    // Deserialiser reads in exactly this order. Type must precede the class name, because its
    // value tells the reader whether that name follows.
    f.EcrireChaine(nomDe(ClasseProprietaire));
    f.EcrireChaine(Libelle);
    f.EcrireChaine(NomDuType);
    f.EcrireInteger(Type);
    if (Type == tkClass)
        f.EcrireChaine(nomDe(ClassePropriete));
}

void TProprietePubliee::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Deserialiser(f, fmt);
    traceActive_ = true;
    std::string nom;
    f.LireChaine(nom);
    ClasseProprietaire = TGestionnaireNomsDeClasse::ClasseDuNom(nom);
    f.LireChaine(Libelle);
    f.LireChaine(NomDuType);
    int32_t type = 0;
    f.LireInteger(type);
    // Only the low byte is kept: a stored 0x0107 would give kind 7.
    Type = static_cast<TTypeKind>(type & 0xFF);
    ClassePropriete = TObject::Classe();
    if (Type == tkClass) {
        f.LireChaine(nom);
        // The name "TObject" needs no lookup, since the default set above already stands for it.
        if (nom != "TObject")
            ClassePropriete = TGestionnaireNomsDeClasse::ClasseDuNom(nom);
    }
}

std::string TProprietePubliee::TracerAttributs(TCustomTraceur& t)
{
    if (!traceActive_)
        return {};
    std::string r = t.TracerValeur("Libelle", Libelle);
    r += t.TracerValeur("NomDuType", NomDuType);
    r += t.TracerValeur("Type", NomTypeKind(Type));
    if (Type == tkClass)
        r += t.TracerValeur("Classe", nomDe(ClassePropriete));
    return r;
}

std::string TProprietePubliee::Tracer(bool option, TCustomTraceur* traceur)
{
    return TracerObjetStandard(*this, ClassName(), option, traceur);
}

std::string TProprietePubliee::TexteTrace()
{
    return traceActive_ ? Tracer(false, nullptr) : std::string();
}

std::string TProprietePubliee::TexteTrace(TProprietePubliee* p)
{
    return p ? p->TexteTrace() : std::string("NULL");
}

TListeProprietesPubliees::TListeProprietesPubliees(const TClasse* classe, const TClasse* classeElement)
    : TArrayOfTObject(32, true, false, false),
      ClasseDecrite(classe),
      ClasseElement(classeElement ? classeElement : TProprietePubliee::Classe())
{
    // Construire reads ClasseDecrite and ClasseElement, so it can run only once the initialisers
    // have set both.
    Construire();
}

void TListeProprietesPubliees::Construire()
{
    if (!ClasseDecrite)
        return;
    // Items made so far are freed if a later one fails: the list is not
    // handed out half built.
    std::vector<std::unique_ptr<TObject>> faits;
    try {
        int32_t p = 0;
        for (const TInfoPropriete& info : TInfoTypes::ProprietesPubliees(ClasseDecrite)) {
            // Fills the gap before an indexed property. With p at 2 and Index 5, placeholders are
            // made for 2, 3 and 4, and the property itself is then handled at 5. An Index not
            // above p, or SansIndex, adds none.
            for (; info.Index != SansIndex && p < info.Index; ++p) {
                if (p < GetNombreElements())
                    continue;
                faits.emplace_back(TProprietePubliee::Creer(ClasseElement, ClasseDecrite, "", "", tkUnknown,
                                                            TObject::Classe(), false));
                // The list receives a plain pointer; faits keeps ownership until the whole build
                // has succeeded.
                Ajouter(faits.back().get());
            }
            if (p >= GetNombreElements()) {
                faits.emplace_back(TProprietePubliee::CreerDepuisInfo(ClasseElement, ClasseDecrite, info));
                Ajouter(faits.back().get());
            }
            ++p;
        }
    } catch (...) {
        // Empties the cells while the items still exist; faits deletes them as the rethrown
        // exception leaves the function, so no cell is left pointing at a freed item.
        for (int32_t p = GetNombreTotalElements() - 1; p >= 0; --p)
            ViderCase(p);
        throw;
    }
    // From here on neither faits nor the list owns the items, so whoever uses the list has to free
    // them.
    for (auto& o : faits)
        o.release();
}

TProprietePubliee* TListeProprietesPubliees::Item(int32_t position) const
{
    if (position < 0 || position >= GetNombreElements())
        throw EListError("Indice de liste hors limites (" + IntToStr(position) + ")");
    // Gives nullptr when the element is not a TProprietePubliee.
    return dynamic_cast<TProprietePubliee*>(GetElement(position));
}

void TListeProprietesPubliees::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TArrayOfTObject::Serialiser(f, fmt);
    f.EcrireChaine(nomDe(ClasseDecrite));
    f.EcrireChaine(nomDe(ClasseElement));
}

void TListeProprietesPubliees::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    // The array's own data comes first, then the two names, as Serialiser wrote them. Construire
    // is not run again.
    TArrayOfTObject::Deserialiser(f, fmt);
    std::string nom;
    f.LireChaine(nom);
    ClasseDecrite = TGestionnaireNomsDeClasse::ClasseDuNom(nom);
    f.LireChaine(nom);
    ClasseElement = TGestionnaireNomsDeClasse::ClasseDuNom(nom);
}

void InitialiserProprietesPubliees()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TProprietePubliee::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TListeProprietesPubliees::Classe());
}
