/*
 * Implements named parameter objects, with their stream form, their trace text and a registry that
 * finds a parameter class by type name. TCustomParametre handles the common fields and the
 * membership of temporary parameters in the collector, while each TMethodesParametre type supplies
 * writing, reading and tracing for one kind of value and is plugged into TParametreTemplate.
 * InitialiserParametres fills the registry and has to run before ClasseParametrePourType can find
 * those classes. Creating the registry also registers the finaliser that frees it.
 */
#include "runtime/CustomParametre.h"

#include "runtime/FormateurDuree.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Trace.h"
#include "platform/CodePage.h"

#include <map>

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomParametre, TCustomSerializable)

namespace {

// Returns a reference to the pointer itself, so that callers can create the map and the finaliser
// can set it back to null. Null means that nothing has been registered yet or that the map has
// been freed.
std::map<std::string, const TClasse*>*& registre()
{
    static std::map<std::string, const TClasse*>* r = nullptr;
    return r;
}

} // namespace

// Setting the Temporaire field does not put an object in the collector; the explicit call does.
// That is why CreerNomme and Deserialiser, which start from a blank object, make the same call
// themselves.
TCustomParametre::TCustomParametre(bool temporaire) : TCustomSerializable(nullptr), Temporaire(temporaire)
{
    if (temporaire)
        TSingletonRamasseMiettes::Ajouter(this);
}

TCustomParametre::TCustomParametre(TVierge v) : TCustomSerializable(v) {}

TCustomParametre::~TCustomParametre()
{
    // Whatever Temporaire says: a parameter made temporary through
    // ITemporaire must not stay in the collector once freed.
    TSingletonRamasseMiettes::Retirer(this);
}

// Builds a parameter whose class is known only at run time. A null class, one that does not derive
// from TCustomParametre or one that cannot be created raises EInvalidCast. The caller receives a
// plain pointer, also when the object has been put in the collector.
TCustomParametre* TCustomParametre::CreerNomme(const TClasse* classe, const std::string& nom, bool temporaire)
{
    if (!classe || !classe->InheritsFrom(TCustomParametre::Classe()) || !classe->EstCreable())
        throw EInvalidCast("Transtypage de classe incorrect");
    // Holds the blank object until the cast has succeeded, so a failed cast frees it; release()
    // then hands it over to p.
    std::unique_ptr<TObject> o(classe->CreerVierge());
    auto* p = dynamic_cast<TCustomParametre*>(o.get());
    if (!p)
        throw EInvalidCast("Transtypage de classe incorrect");
    o.release();
    // TexteTrace returns an empty text while this is false, so it is switched on here, as in
    // Deserialiser.
    p->traceActive_ = true;
    p->Nom = nom;
    p->Temporaire = temporaire;
    if (temporaire)
        TSingletonRamasseMiettes::Ajouter(p);
    return p;
}

// Copies the name only: Reserve, Temporaire and the collector membership of the target stay as
// they are.
void TCustomParametre::Assigner(TCustomParametre& autre)
{
    Nom = autre.Nom;
}

// The base part goes first, then the three fields. Deserialiser reads in exactly this order, so a
// field added to one must be added at the same place in the other.
void TCustomParametre::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Serialiser(f, fmt);
    f.EcrireChaine(Nom);
    f.EcrireInteger(Reserve);
    f.EcrireBooleen(Temporaire);
}

void TCustomParametre::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Deserialiser(f, fmt);
    traceActive_ = true;
    f.LireChaine(Nom);
    f.LireInteger(Reserve);
    f.LireBooleen(Temporaire);
    // The flag is known only once it has been read, so the object joins the collector at the end.
    if (Temporaire)
        TSingletonRamasseMiettes::Ajouter(this);
}

std::string TCustomParametre::Tracer(bool option, TCustomTraceur* traceur)
{
    return TracerObjetStandard(*this, ClassName(), option, traceur);
}

std::string TCustomParametre::TexteTrace()
{
    return traceActive_ ? Tracer(false, nullptr) : std::string();
}

// Acts on the collector alone and leaves the Temporaire field unchanged.
void TCustomParametre::RendreTemporaire()
{
    TSingletonRamasseMiettes::Ajouter(this);
}

void TCustomParametre::RendrePermanent()
{
    TSingletonRamasseMiettes::Retirer(this);
}

// Asks the collector instead of reading the Temporaire field. Index 0 is a valid position, so the
// test is >= 0.
bool TCustomParametre::EstTemporaire()
{
    return TSingletonRamasseMiettes::IndexDe(this) >= 0;
}

// Links a type name to the class that holds its values. The key is stored in upper case, "LongInt"
// as "LONGINT", and registering a name again replaces its class.
void TCustomParametre::EnregistrerPourType(const TClasse* classe, std::string_view nomType)
{
    auto*& r = registre();
    // Map and finaliser registration go together: once the finaliser has reset the pointer, a new
    // registration creates another map and registers the finaliser again.
    if (!r) {
        r = new std::map<std::string, const TClasse*>();
        TClasseFinalisable::Enregistrer<TAssociationNomClasse>();
    }
    (*r)[UpperCase(nomType)] = classe;
}

// Returns null for an unknown name and also when there is no registry.
const TClasse* ClasseParametrePourType(std::string_view nomType)
{
    auto* r = registre();
    if (!r)
        return nullptr;
    auto it = r->find(std::string(nomType));
    return it == r->end() ? nullptr : it->second;
}

// Setting the pointer back to null makes later lookups return null instead of reading the freed
// map.
void TAssociationNomClasse::Finaliser()
{
    delete registre();
    registre() = nullptr;
}

// Builds one "Parametre" element: opening tag, value one level deeper, then `contenu` as given,
// then the closing tag. A null `valeur` leaves the value line out, which the interface parameter
// uses.
std::string TracerValeurParametre(TCustomTraceur& t, const char* label, const std::string* valeur,
                                  const std::string& contenu)
{
    std::string r = t.OuvrirBalise("Parametre", label);
    // The level belongs to the tracer and outlives this call, so it is saved here and put back
    // before the closing tag is written.
    const int32_t niveau = t.Niveau();
    t.SetNiveau(niveau + 1);
    if (valeur)
        r += t.TracerValeur("Valeur", *valeur);
    r += contenu;
    t.SetNiveau(niveau);
    r += t.FermerBalise("Parametre");
    return r;
}

// Same frame as TracerValeurParametre, but the inside is the trace of a whole object, made with
// the same tracer so that its lines follow the current level.
std::string TracerObjetParametre(TCustomTraceur& t, const char* label, TObject* objet)
{
    std::string r = t.OuvrirBalise("Parametre", label);
    const int32_t niveau = t.Niveau();
    t.SetNiveau(niveau + 1);
    // If the nested trace throws, the level is put back before the exception goes on, so a caller
    // who catches it continues at the right depth.
    try {
        r += TCustomTracable::TracerObjet(objet, true, &t);
    } catch (...) {
        t.SetNiveau(niveau);
        throw;
    }
    t.SetNiveau(niveau);
    return r + t.FermerBalise("Parametre");
}

// ---------------------------------------------------------------------------
// Value types

namespace {

std::string texte(const std::string& s)
{
    return s;
}

// Converts unit by unit and writes '?' where the code page has no character, so the result has
// exactly one byte per UTF-16 unit.
std::string texteWide(const std::u16string& s)
{
    std::string r;
    r.reserve(s.size());
    for (char16_t c : s) {
        const int b = platform::unicodeToWindows1252(c);
        r += b < 0 ? '?' : static_cast<char>(b);
    }
    return r;
}

} // namespace

// Defines Tracer for a type whose value fits in one text. Expr is pasted into the body and can use
// the parameter v; its result is kept in the local s because TracerValeurParametre takes a
// pointer, which must stay valid during the call.
#define QZ_TRACE_SIMPLE(M, Label, Expr)                                   \
    std::string M::Tracer(const Valeur& v, TCustomTraceur& t)             \
    {                                                                     \
        const std::string s = Expr;                                       \
        return TracerValeurParametre(t, Label, &s);                       \
    }

// For each type Ecrire and Lire have to use matching formatter calls, here EcrireBooleen and
// LireBooleen; otherwise the fields that follow in the stream would be misread.
void TMethodesParametreBooleen::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireBooleen(v); }
void TMethodesParametreBooleen::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireBooleen(v); }
QZ_TRACE_SIMPLE(TMethodesParametreBooleen, "BOOLEAN", std::string(v ? "True" : "False"))

void TMethodesParametreCardinal::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireCardinal(v); }
void TMethodesParametreCardinal::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireCardinal(v); }
QZ_TRACE_SIMPLE(TMethodesParametreCardinal, "CARDINAL", IntToStr(static_cast<long long>(v)))

void TMethodesParametreDouble::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireDouble(v); }
void TMethodesParametreDouble::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireDouble(v); }
QZ_TRACE_SIMPLE(TMethodesParametreDouble, "Double", FloatToStr(v))

void TMethodesParametreDuree::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireDouble(v.Duree); }
void TMethodesParametreDuree::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v)
{
    // The stream carries the plain Double that Ecrire took from v.Duree, so it is read into a
    // local first and then converted to the stored form.
    double d = v.Duree;
    f.LireDouble(d);
    v = ConvertirEnDureeStockee(d);
}
QZ_TRACE_SIMPLE(TMethodesParametreDuree, "Duree", TFormateurDureePourDebogage().DureeEnChaine(v.Duree))

void TMethodesParametreInt64::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireInt64(v); }
void TMethodesParametreInt64::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireInt64(v); }
QZ_TRACE_SIMPLE(TMethodesParametreInt64, "Int64", IntToStr(static_cast<long long>(v)))

void TMethodesParametreInteger::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireInteger(v); }
void TMethodesParametreInteger::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireInteger(v); }
QZ_TRACE_SIMPLE(TMethodesParametreInteger, "INTEGER", IntToStr(v))

void TMethodesParametreObject::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation* h) { f.EcrireObjet(v, h); }
void TMethodesParametreObject::Lire(IFormatter& f, const TCustomFormatSerialisation* h, Valeur& v)
{
    v = f.LireObjet(h);
    // The object just read is handed to the collector, since no other owner is set here; a null
    // reference is left out.
    if (v)
        TSingletonRamasseMiettes::Ajouter(v);
}
std::string TMethodesParametreObject::Tracer(const Valeur& v, TCustomTraceur& t)
{
    return TracerObjetParametre(t, "TObject", v);
}

void TMethodesParametreReal::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireDouble(v); }
void TMethodesParametreReal::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireDouble(v); }
QZ_TRACE_SIMPLE(TMethodesParametreReal, "Real", FloatToStr(v))

void TMethodesParametreSingle::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireDouble(static_cast<double>(v)); }
// A Single travels as a Double. Widening is exact, so narrowing gives the same value back: 0.1f is
// written as about 0.10000000149 and becomes 0.1f again.
void TMethodesParametreSingle::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v)
{
    double d = v;
    f.LireDouble(d);
    v = static_cast<float>(d);
}
QZ_TRACE_SIMPLE(TMethodesParametreSingle, "Single", FloatToStr(static_cast<double>(v)))

void TMethodesParametreString::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireChaine(v); }
void TMethodesParametreString::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireChaine(v); }
QZ_TRACE_SIMPLE(TMethodesParametreString, "STRING", texte(v))

void TMethodesParametreTDateTime::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireDouble(v); }
void TMethodesParametreTDateTime::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireDouble(v); }
QZ_TRACE_SIMPLE(TMethodesParametreTDateTime, "TDateTime", DateTimeToStr(v))

void TMethodesParametreWideString::Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation*) { f.EcrireChaineWide(v); }
void TMethodesParametreWideString::Lire(IFormatter& f, const TCustomFormatSerialisation*, Valeur& v) { f.LireChaineWide(v); }
QZ_TRACE_SIMPLE(TMethodesParametreWideString, "WideString", texteWide(v))

void TMethodesParametreInterface::Ecrire(const Valeur&, IFormatter&, const TCustomFormatSerialisation*) {}
// Ecrire puts nothing in the stream, so nothing may be read here, or the data that follows would
// shift. An interface value does not survive the round trip and comes back null.
void TMethodesParametreInterface::Lire(IFormatter&, const TCustomFormatSerialisation*, Valeur& v) { v = nullptr; }
std::string TMethodesParametreInterface::Tracer(const Valeur&, TCustomTraceur& t)
{
    return TracerValeurParametre(t, "Interface", nullptr);
}

// The explicit instantiation compiles every member of the template at this point, so each Methodes
// type must provide all that the template calls. A new value type needs a line below and an entry
// in InitialiserParametres.
#define QZ_INSTANCIER_PARAMETRE(Nom, Methodes)     \
    template class TParametreTemplate<Methodes>;   \
    QZ_DEFINIR_CLASSE(Nom, TCustomParametre)

QZ_INSTANCIER_PARAMETRE(TParametreBooleen, TMethodesParametreBooleen)
QZ_INSTANCIER_PARAMETRE(TParametreCardinal, TMethodesParametreCardinal)
QZ_INSTANCIER_PARAMETRE(TParametreDouble, TMethodesParametreDouble)
QZ_INSTANCIER_PARAMETRE(TParametreDuree, TMethodesParametreDuree)
QZ_INSTANCIER_PARAMETRE(TParametreInt64, TMethodesParametreInt64)
QZ_INSTANCIER_PARAMETRE(TParametreInteger, TMethodesParametreInteger)
QZ_INSTANCIER_PARAMETRE(TParametreObject, TMethodesParametreObject)
QZ_INSTANCIER_PARAMETRE(TParametreReal, TMethodesParametreReal)
QZ_INSTANCIER_PARAMETRE(TParametreSingle, TMethodesParametreSingle)
QZ_INSTANCIER_PARAMETRE(TParametreString, TMethodesParametreString)
QZ_INSTANCIER_PARAMETRE(TParametreTDateTime, TMethodesParametreTDateTime)
QZ_INSTANCIER_PARAMETRE(TParametreWideString, TMethodesParametreWideString)
QZ_INSTANCIER_PARAMETRE(TParametreInterface, TMethodesParametreInterface)

void InitialiserParametres()
{
    // One class with the type names it serves. The arrays behind the lists live as long as
    // `entrees`, so the loops below can read them.
    struct Entree {
        const TClasse* classe;
        std::initializer_list<const char*> types;
    };
    // Several names may lead to one class: CARDINAL, LONGCARD and UINT32 all give
    // TParametreCardinal. In all, 16 names are spread over 13 classes.
    const Entree entrees[] = {
        {TParametreBooleen::Classe(), {"BOOLEAN"}},
        {TParametreCardinal::Classe(), {"CARDINAL", "LONGCARD", "UINT32"}},
        {TParametreDouble::Classe(), {"Double"}},
        {TParametreDuree::Classe(), {"TypeDureeStockee"}},
        {TParametreInt64::Classe(), {"Int64"}},
        {TParametreInteger::Classe(), {"INTEGER", "LongInt"}},
        {TParametreObject::Classe(), {"TObject"}},
        {TParametreReal::Classe(), {"Real"}},
        {TParametreSingle::Classe(), {"Single"}},
        {TParametreString::Classe(), {"STRING"}},
        {TParametreTDateTime::Classe(), {"TDateTime"}},
        {TParametreWideString::Classe(), {"WideString"}},
        {TParametreInterface::Classe(), {"INTERFACE"}},
    };
    for (const Entree& e : entrees) {
        for (const char* t : e.types)
            TCustomParametre::EnregistrerPourType(e.classe, t);
        // Done once per class, outside the loop over its type names, because this registration
        // takes the class alone.
        TGestionnaireNomsDeClasse::EnregistrerClasse(e.classe);
    }
}
