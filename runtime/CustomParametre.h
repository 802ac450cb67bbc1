// Typed parameters: a named object holding one value of one type, written
// and read through a formatter and traced. Parameters store the published
// properties of serialisable objects (runtime/ListeParametresPublies.h) and
// the arguments of network orders.
//
// Stream form (inside the object's framing): the name (8-bit string),
// Reserve (4 bytes), the temporary flag (1 byte), then the value as its
// class writes it (TParametreInteger: 4 bytes...).
//
// Parameter classes are found by type name (upper-cased: "INTEGER",
// "LONGINT", "DOUBLE") with ClasseParametrePourType.
#pragma once

#include "runtime/ClasseFinalisable.h"
#include "runtime/Duree.h"
#include "runtime/Serialisable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TCustomParametre : public TCustomSerializable, public ITracable, public ITemporaire {
    QZ_CLASSE(TCustomParametre)
    // A temporary parameter goes to the calling thread's collector.
    explicit TCustomParametre(bool temporaire = false);
    explicit TCustomParametre(TVierge v);
    ~TCustomParametre() override;

    // A new parameter of class `classe` (a TCustomParametre) with this name
    // and temporary flag, its value zero or empty; owned by the caller
    // (unless temporary). EInvalidCast for another class.
    static TCustomParametre* CreerNomme(const TClasse* classe, const std::string& nom, bool temporaire);

    std::string Nom;
    // Set by array copies to the slot being copied; carried, never read.
    int32_t Reserve = 0;
    // Created or read as temporary (then held by the collector).
    bool Temporaire = false;

    // Copies the name; parameter classes copy the value too, from a
    // parameter of the same class family only (EInvalidCast otherwise,
    // after the name).
    virtual void Assigner(TCustomParametre& autre);

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    // ITracable: the class-name line, then the value (the name is not traced).
    bool GetTraceActive() override { return traceActive_; }
    void SetTraceActive(bool active) override { traceActive_ = active; }
    std::string TracerAttributs(TCustomTraceur&) override { return {}; }
    std::string TracerContenu(bool, TCustomTraceur&) override { return {}; }
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override;

    // ITemporaire: hands the parameter to the collector or takes it back,
    // without touching Temporaire. The destructor takes it out in any case.
    void RendreTemporaire() override;
    void RendrePermanent() override;
    bool EstTemporaire() override;

    // Registers `classe` under the upper-cased (ASCII) type name; a later
    // registration under the same name replaces it.
    static void EnregistrerPourType(const TClasse* classe, std::string_view nomType);

private:
    bool traceActive_ = true;
};

// The parameter class registered under exactly this name (callers pass it
// upper-cased); nullptr when none.
const TClasse* ClasseParametrePourType(std::string_view nomType);

// Holder of the type-name registry, emptied at the end of the program.
class TAssociationNomClasse : public TClasseFinalisable {
public:
    static void Finaliser();
};

// The trace of one value: the "Parametre" tag with the type label, then one
// level deeper the "Valeur" line (or the contents given).
std::string TracerValeurParametre(TCustomTraceur& t, const char* label, const std::string* valeur,
                                  const std::string& contenu = {});
// The same for an object value: its own trace one level deeper (the level
// is restored when the object's trace raises).
std::string TracerObjetParametre(TCustomTraceur& t, const char* label, TObject* objet);

// M gives: using Valeur; Label; Zero(); Copier(v); Ecrire(v, f, h);
// Lire(f, h, v) (reads into v); Tracer(v, t).
template <class M>
class TParametreTemplate : public TCustomParametre {
public:
    using Valeur = typename M::Valeur;
    explicit TParametreTemplate(bool temporaire = false) : TCustomParametre(temporaire) {}
    explicit TParametreTemplate(TVierge v) : TCustomParametre(v) {}

    virtual Valeur GetValeur() const { return valeur_; }
    virtual void SetValeur(const Valeur& v) { valeur_ = v; }

    void Assigner(TCustomParametre& autre) override
    {
        TCustomParametre::Assigner(autre);
        auto* o = dynamic_cast<TParametreTemplate<M>*>(&autre);
        if (!o)
            throw EInvalidCast("Transtypage de classe incorrect");
        valeur_ = M::Copier(o->GetValeur());
    }
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        TCustomParametre::Serialiser(f, fmt);
        M::Ecrire(valeur_, f, fmt);
    }
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        TCustomParametre::Deserialiser(f, fmt);
        M::Lire(f, fmt, valeur_);
    }
    std::string TracerAttributs(TCustomTraceur& t) override
    {
        return GetTraceActive() ? M::Tracer(valeur_, t) : std::string();
    }

private:
    Valeur valeur_ = M::Zero();
};

#define QZ_METHODES_PARAMETRE(Nom, Type, ZeroExpr)                                        \
    struct Nom {                                                                           \
        using Valeur = Type;                                                               \
        static Valeur Zero() { return ZeroExpr; }                                          \
        static Valeur Copier(const Valeur& v) { return v; }                                \
        static void Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation* h); \
        static void Lire(IFormatter& f, const TCustomFormatSerialisation* h, Valeur& v);   \
        static std::string Tracer(const Valeur& v, TCustomTraceur& t);                     \
    };

#define QZ_DECLARER_PARAMETRE(Nom, Methodes)                          \
    extern template class TParametreTemplate<Methodes>;               \
    class Nom : public TParametreTemplate<Methodes> {                 \
        QZ_CLASSE(Nom)                                                \
        using TParametreTemplate<Methodes>::TParametreTemplate;       \
    };

QZ_METHODES_PARAMETRE(TMethodesParametreBooleen, bool, false)
QZ_METHODES_PARAMETRE(TMethodesParametreCardinal, uint32_t, 0)
QZ_METHODES_PARAMETRE(TMethodesParametreDouble, double, 0.0)
QZ_METHODES_PARAMETRE(TMethodesParametreDuree, TypeDureeStockee, TypeDureeStockee{})
QZ_METHODES_PARAMETRE(TMethodesParametreInt64, int64_t, 0)
QZ_METHODES_PARAMETRE(TMethodesParametreInteger, int32_t, 0)
// The object is not owned; one read back goes to the collector.
QZ_METHODES_PARAMETRE(TMethodesParametreObject, TObject*, nullptr)
QZ_METHODES_PARAMETRE(TMethodesParametreReal, double, 0.0)
// Written as a double, narrowed back when read.
QZ_METHODES_PARAMETRE(TMethodesParametreSingle, float, 0.0f)
QZ_METHODES_PARAMETRE(TMethodesParametreString, std::string, std::string())
QZ_METHODES_PARAMETRE(TMethodesParametreTDateTime, TDateTime, 0.0)
QZ_METHODES_PARAMETRE(TMethodesParametreWideString, std::u16string, std::u16string())
// Not written; reads back as nullptr.
QZ_METHODES_PARAMETRE(TMethodesParametreInterface, TObject*, nullptr)

QZ_DECLARER_PARAMETRE(TParametreBooleen, TMethodesParametreBooleen)
QZ_DECLARER_PARAMETRE(TParametreCardinal, TMethodesParametreCardinal)
QZ_DECLARER_PARAMETRE(TParametreDouble, TMethodesParametreDouble)
QZ_DECLARER_PARAMETRE(TParametreDuree, TMethodesParametreDuree)
QZ_DECLARER_PARAMETRE(TParametreInt64, TMethodesParametreInt64)
QZ_DECLARER_PARAMETRE(TParametreInteger, TMethodesParametreInteger)
QZ_DECLARER_PARAMETRE(TParametreObject, TMethodesParametreObject)
QZ_DECLARER_PARAMETRE(TParametreReal, TMethodesParametreReal)
QZ_DECLARER_PARAMETRE(TParametreSingle, TMethodesParametreSingle)
QZ_DECLARER_PARAMETRE(TParametreString, TMethodesParametreString)
QZ_DECLARER_PARAMETRE(TParametreTDateTime, TMethodesParametreTDateTime)
QZ_DECLARER_PARAMETRE(TParametreWideString, TMethodesParametreWideString)
QZ_DECLARER_PARAMETRE(TParametreInterface, TMethodesParametreInterface)

// Module initialisation: the type names and the class names of the
// parameters above.
void InitialiserParametres();
