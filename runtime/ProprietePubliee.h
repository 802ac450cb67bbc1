// Descriptions of published properties (name, type name, type kind, class)
// and the ordered list of them for one class, built from the declarations
// of runtime/InfoTypes.h.
//
// Position rule: ancestors' properties first, then each class's own in
// declaration order; a property declared with index N stands at position N,
// the positions before it that no property took holding placeholders (empty
// name, tkUnknown, not stored).
#pragma once

#include "runtime/ArrayOfObject.h"
#include "runtime/InfoTypes.h"
#include "runtime/Serialisation.h"
#include "runtime/Trace.h"

#include <cstdint>
#include <string>

class TProprietePubliee : public TCustomSerializable, public ITracable {
    QZ_CLASSE(TProprietePubliee)
    TProprietePubliee();
    explicit TProprietePubliee(TVierge v);

    // A new description of class `classeItem` (TProprietePubliee or a
    // descendant), owned by the caller; the type name is stored upper-cased.
    static TProprietePubliee* Creer(const TClasse* classeItem, const TClasse* proprietaire,
                                    const std::string& libelle, const std::string& nomDuType,
                                    TTypeKind type, const TClasse* classe, bool stocke);
    static TProprietePubliee* CreerDepuisInfo(const TClasse* classeItem, const TClasse* proprietaire,
                                              const TInfoPropriete& info);

    const TClasse* ClasseProprietaire = nullptr;
    std::string Libelle;
    std::string NomDuType;
    TTypeKind Type = tkUnknown;
    // For tkClass, the declared class; otherwise TObject. (The property's
    // "Classe": the name is taken by the class descriptor.)
    const TClasse* ClassePropriete = nullptr;
    bool Stocke = false;

    // Owner class name, Libelle, NomDuType, Type (4 bytes), and for tkClass
    // the class name. Stocke is not written. Names that are not registered
    // read back as nullptr.
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    bool GetTraceActive() override { return traceActive_; }
    void SetTraceActive(bool active) override { traceActive_ = active; }
    // Libelle, NomDuType, Type and, for tkClass, Classe lines.
    std::string TracerAttributs(TCustomTraceur& traceur) override;
    std::string TracerContenu(bool, TCustomTraceur&) override { return {}; }
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override;
    // "NULL" for nullptr.
    static std::string TexteTrace(TProprietePubliee* p);

protected:
    // The virtual constructor: sets the fields; descendants add their own.
    virtual void Initialiser(const TClasse* proprietaire, const std::string& libelle,
                             const std::string& nomDuType, TTypeKind type, const TClasse* classe, bool stocke);

private:
    bool traceActive_ = true;
};

// The descriptions of one class's published properties, in position order.
// Does not own its items.
class TListeProprietesPubliees : public TArrayOfTObject {
    QZ_CLASSE(TListeProprietesPubliees)
    // Builds the items of `classe` (none for nullptr) as `classeElement`
    // (TProprietePubliee when nullptr).
    TListeProprietesPubliees(const TClasse* classe, const TClasse* classeElement);
    explicit TListeProprietesPubliees(TVierge v) : TArrayOfTObject(v) {}

    // The class described ("Classe") and the class of the items.
    const TClasse* ClasseDecrite = nullptr;
    const TClasse* ClasseElement = nullptr;

    TProprietePubliee* Item(int32_t position) const;

    // The array's form, then the names of ClasseDecrite and ClasseElement.
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

protected:
    void Construire();
};

void InitialiserProprietesPubliees();
