/*
 * Pairs each published property with a typed parameter and gives access to those values by
 * position. Building a list describes a class through Construire, and Initialiser makes each
 * item's parameter from its type name; reading from a stream fills the same structure and then
 * checks it. The typed getters and setters all go through parametreDe, which turns a position into
 * a parameter of the expected class or throws. The list deletes its items itself, and each item
 * deletes its parameter. InitialiserParametresPublies has to run before lists are made through the
 * installed factory.
 */
#include "runtime/ListeParametresPublies.h"

#include "runtime/GestionnaireNomsDeClasse.h"

#include <set>

QZ_DEFINIR_CLASSE(TParametrePublie, TProprietePubliee)
QZ_DEFINIR_CLASSE(TListeParametresPublies, TListeProprietesPubliees)

TParametrePublie::TParametrePublie() = default;
TParametrePublie::TParametrePublie(TVierge v) : TProprietePubliee(v) {}
TParametrePublie::~TParametrePublie() = default;

void TParametrePublie::Initialiser(const TClasse* proprietaire, const std::string& libelle,
                                   const std::string& nomDuType, TTypeKind type, const TClasse* classe,
                                   bool stocke)
{
    // Runs first because the lookup and the creation below read the members NomDuType and Libelle,
    // not the arguments.
    TProprietePubliee::Initialiser(proprietaire, libelle, nomDuType, type, classe, stocke);
    const TClasse* classeParametre = ClasseParametrePourType(NomDuType);
    if (!classeParametre)
        throw EInvalidOperation(Format("Aucune classe de param\xE8tre pour le type \"%s\" de la propri\xE9t\xE9 %s.%s",
                                       {NomDuType, proprietaire ? proprietaire->ClassName() : std::string(),
                                        libelle}));
    // Any parameter from an earlier call is deleted here. When the lookup above throws, the
    // earlier parameter stays in place although the base part has already been initialised again.
    parametre_.reset(TCustomParametre::CreerNomme(classeParametre, Libelle, false));
}

void TParametrePublie::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TProprietePubliee::Serialiser(f, fmt);
    // Written after the base part; Deserialiser reads in the same order, so the two must change
    // together.
    f.EcrireObjet(parametre_.get(), fmt);
}

void TParametrePublie::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TProprietePubliee::Deserialiser(f, fmt);
    parametre_ = LireObjetDe<TCustomParametre>(f, fmt);
}

std::string TParametrePublie::TracerAttributs(TCustomTraceur& t)
{
    std::string r = TProprietePubliee::TracerAttributs(t);
    if (GetTraceActive())
        r += t.TracerValeur("Parametre", parametre_ ? parametre_->TexteTrace() : std::string("NIL"));
    return r;
}

TListeParametresPublies::TListeParametresPublies(const TClasse* classe, const TClasse* classeElement)
    : TListeProprietesPubliees(nullptr, classeElement ? classeElement : TParametrePublie::Classe())
{
    // Construire takes no argument, so the class to describe is stored first; the base constructor
    // was given nullptr in its place.
    ClasseDecrite = classe;
    Construire();
}

TListeParametresPublies::~TListeParametresPublies()
{
    // Empties every cell before the base destructor runs, so no item is left there to be deleted a
    // second time.
    libererItems();
}

// Works in two passes: gather the distinct objects while emptying the cells, then delete them.
// Cells holding A, nothing, A, B give the items A and B, each deleted once, and no cell points to
// a deleted object while the destructors run.
void TListeParametresPublies::libererItems()
{
    // Each item once, whatever the array's own release flag says (it comes
    // from the stream for a list read back).
    std::vector<TObject*> items;
    std::set<TObject*> vus;
    for (int32_t p = 0; p < GetNombreTotalElements(); ++p)
        if (!CaseVide(p)) {
            TObject* o = GetElementPhysique(p);
            if (o && vus.insert(o).second)
                items.push_back(o);
            ViderCase(p);
        }
    for (TObject* o : items)
        delete o;
}

void TListeParametresPublies::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    libererItems();
    TListeProprietesPubliees::Deserialiser(f, fmt);
    // Only published parameters, each with its parameter, and each object
    // once: anything else is a damaged stream.
    std::set<TObject*> vus;
    // Goes through physical positions, which can include empty cells, so that no stored object
    // escapes the check.
    for (int32_t p = 0; p < GetNombreTotalElements(); ++p) {
        if (CaseVide(p))
            continue;
        TObject* o = GetElementPhysique(p);
        auto* item = dynamic_cast<TParametrePublie*>(o);
        if (!item || !item->Parametre() || !vus.insert(o).second) {
            // Frees the whole content, including elements not yet checked, so the list is empty
            // when the exception leaves.
            libererItems();
            throw EReadError("Flux de param\xE8tres publi\xE9s incorrect");
        }
    }
}

TCustomParametre* TListeParametresPublies::Parametre(int32_t position)
{
    // Gives nullptr for an item that is not a TParametrePublie as well as for one without a
    // parameter; callers must test the result.
    auto* item = dynamic_cast<TParametrePublie*>(Item(position));
    return item ? item->Parametre() : nullptr;
}

template <class P>
P& TListeParametresPublies::parametreDe(int32_t position)
{
    // A missing parameter and one of another class both end as nullptr here, so both raise
    // EInvalidCast. For instance, GetParametreInteger on a position holding a TParametreString
    // throws instead of converting the text.
    auto* p = dynamic_cast<P*>(Parametre(position));
    if (!p)
        throw EInvalidCast("Transtypage de classe incorrect");
    return *p;
}

uint32_t TListeParametresPublies::GetParametreCardinal(int32_t i) { return parametreDe<TParametreCardinal>(i).GetValeur(); }
void TListeParametresPublies::SetParametreCardinal(int32_t i, uint32_t v) { parametreDe<TParametreCardinal>(i).SetValeur(v); }
int32_t TListeParametresPublies::GetParametreInteger(int32_t i) { return parametreDe<TParametreInteger>(i).GetValeur(); }
void TListeParametresPublies::SetParametreInteger(int32_t i, int32_t v) { parametreDe<TParametreInteger>(i).SetValeur(v); }
bool TListeParametresPublies::GetParametreBooleen(int32_t i) { return parametreDe<TParametreBooleen>(i).GetValeur(); }
void TListeParametresPublies::SetParametreBooleen(int32_t i, bool v) { parametreDe<TParametreBooleen>(i).SetValeur(v); }
std::string TListeParametresPublies::GetParametreChaine(int32_t i) { return parametreDe<TParametreString>(i).GetValeur(); }
void TListeParametresPublies::SetParametreChaine(int32_t i, const std::string& v)
{
    const std::string copie = v; // v may be the parameter's own value
    parametreDe<TParametreString>(i).SetValeur(copie);
}
TDateTime TListeParametresPublies::GetParametreTDateTime(int32_t i) { return parametreDe<TParametreTDateTime>(i).GetValeur(); }
void TListeParametresPublies::SetParametreTDateTime(int32_t i, TDateTime v) { parametreDe<TParametreTDateTime>(i).SetValeur(v); }
TObject* TListeParametresPublies::GetParametreObjet(int32_t i) { return parametreDe<TParametreObject>(i).GetValeur(); }
void TListeParametresPublies::SetParametreObjet(int32_t i, TObject* v) { parametreDe<TParametreObject>(i).SetValeur(v); }

std::string TListeParametresPublies::TracerParametres(bool option, TCustomTraceur& traceur)
{
    std::string r;
    for (int32_t i = 0; i < GetNombreElements(); ++i)
        if (TCustomParametre* p = Parametre(i))
            r += p->Tracer(option, &traceur);
    return r;
}

namespace {

TObject* fabriquerListe(const TClasse* classe)
{
    // The element class is left at its default, so the items are TParametrePublie; the caller
    // receives a newly allocated list.
    return new TListeParametresPublies(classe);
}

} // namespace

void InitialiserParametresPublies()
{
    InitialiserProprietesPubliees();
    TGestionnaireNomsDeClasse::EnregistrerClasse(TParametrePublie::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TListeParametresPublies::Classe());
    InstallerFabriqueParametresPublies(&fabriquerListe);
}
