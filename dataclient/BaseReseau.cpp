/*
 * Gives tables, bases and articles a network identity and lets two sides agree on it by exchanging
 * declarations. A base adds its own declaration first, then those of its tables; the receiver
 * takes them back in the same order, the base by position and the tables by article class name.
 * Transactions are relayed to the interlocutor types attached to the base. Articles receive
 * increasing identifiers from their table, kept in field 0 under a unique index.
 * InitialiserBaseReseau registers the article property, the index hooks and the class names.
 */
#include "dataclient/BaseReseau.h"

#include "runtime/Erreur.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/InfoTypes.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <memory>

QZ_DEFINIR_CLASSE_ABSTRAITE(TTableReseauBD, TTable)
QZ_DEFINIR_CLASSE_ABSTRAITE(TTablePersistante, TTableReseauBD)
QZ_DEFINIR_CLASSE(TInfoDeclarationTableReseau, TInfoDeclarationObjetReseau)
QZ_DEFINIR_CLASSE(TBaseReseau, TBase)
QZ_DEFINIR_CLASSE(TBasePersistante, TBaseReseau)
QZ_DEFINIR_CLASSE(TInfoDeclarationBaseReseau, TInfoDeclarationObjetReseau)
QZ_DEFINIR_CLASSE(TArticleReseau, TArticle)

namespace {
// One value serves all tables: DefinirIndex overwrites it on each call, so IndexParIdent suits a
// table only if the index has the same number there.
uint32_t gIndexParIdent = AucunArticle;
} // namespace

// ---------------------------------------------------------------------------
// Tables

TTableReseauBD::TTableReseauBD(const TClasse* classeArticle, TBase* base) : TTable(classeArticle, base, true)
{
    // The manager is given the object's address, so the destructor must withdraw it before the
    // table disappears.
    TGestionnaireIdentificationReseau::Enregistrer(this);
}

TTableReseauBD::~TTableReseauBD()
{
    TGestionnaireIdentificationReseau::Retirer(this);
}

void TTableReseauBD::DeclarerObjet(TDeclarationObjetsReseau& declarations)
{
    declarations.AjouterDeclaration(new TInfoDeclarationTableReseau(this));
}

// Takes the first remaining declaration whose article class name matches this table's. Two tables
// with the same article class are therefore paired by order of traversal. When nothing matches,
// the table is left unchanged and no error is raised.
void TTableReseauBD::AppliquerDeclaration(TDeclarationObjetsReseau& declarations)
{
    const std::string classe = ClasseArticle() ? ClasseArticle()->ClassName() : std::string();
    for (int32_t i = 0; i < declarations.NombreDeclarations(); ++i) {
        auto* d = dynamic_cast<TInfoDeclarationTableReseau*>(declarations.Declaration(i));
        // A declaration of another kind stops the search with an exception, which is why the base
        // must remove its own from the list before the tables look for theirs.
        if (!d)
            throw EInvalidCast("Transtypage de classe incorrect");
        if (d->NomClasseArticle == classe) {
            // Extraction hands the declaration over to this unique_ptr, which frees it even if
            // Appliquer throws. The immediate return also matters because the list has just
            // changed under the loop index.
            std::unique_ptr<TCustomInfoDeclaration> pris(declarations.ExtraireDeclaration(i));
            pris->Appliquer(this);
            return;
        }
    }
}

void TTableReseauBD::EcrireDeclaration(IFormatter& f)
{
    EcrireIdentifiant(ident_, f);
    f.EcrireChaine(ClasseArticle() ? ClasseArticle()->ClassName() : std::string());
}

// Reads back in the order EcrireDeclaration wrote: identifier, then class name. The name is read
// to advance the stream and is not compared with this table's class.
void TTableReseauBD::LireDeclaration(IFormatter& f)
{
    LireIdentifiant(ident_, f);
    std::string classe;
    if (f.LireChaine(classe) < 0 || f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
}

// The name is copied into the declaration because it is the key by which the receiving side finds
// its table.
TInfoDeclarationTableReseau::TInfoDeclarationTableReseau(TTableReseauBD* table)
    : TInfoDeclarationObjetReseau(table),
      NomClasseArticle(table && table->ClasseArticle() ? table->ClasseArticle()->ClassName() : std::string())
{
}

// The inherited part comes first here and in Deserialiser; the two orders must stay identical or
// the stream is misread.
void TInfoDeclarationTableReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TInfoDeclarationObjetReseau::Serialiser(f, fmt);
    f.EcrireChaine(NomClasseArticle);
}

void TInfoDeclarationTableReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TInfoDeclarationObjetReseau::Deserialiser(f, fmt);
    if (f.LireChaine(NomClasseArticle) < 0 || f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
}

// ---------------------------------------------------------------------------
// Bases

TBaseReseau::TBaseReseau(const std::string& nom) : TBase(nom)
{
    TGestionnaireIdentificationReseau::Enregistrer(this);
}

TBaseReseau::~TBaseReseau()
{
    TGestionnaireIdentificationReseau::Retirer(this);
}

TTable* TBaseReseau::CreerTable(const TClasse* classeArticle)
{
    return new TTableReseauBD(classeArticle, this);
}

TTable* TBasePersistante::CreerTable(const TClasse* classeArticle)
{
    return new TTablePersistante(classeArticle, this);
}

// Records the class name once however often it is called, but returns the type every time. The
// transaction methods walk this list of names, so a type missing from it takes no part in the
// base's transactions.
TTypeInterlocuteur* TBaseReseau::AjouterTypeInterlocuteur(const TClasse* classe)
{
    if (!classe)
        return nullptr;
    if (std::find(types_.begin(), types_.end(), classe->ClassName()) == types_.end())
        types_.push_back(classe->ClassName());
    return TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur(classe);
}

// Answers only for classes added to this base, even when the manager already knows the type
// through another one.
TTypeInterlocuteur* TBaseReseau::TypeInterlocuteur(const TClasse* classe)
{
    if (!classe || std::find(types_.begin(), types_.end(), classe->ClassName()) == types_.end())
        return nullptr;
    return TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteur(classe);
}

// The base's declaration must stay first, since AppliquerDeclaration takes it from position 0.
// Tables that do not support IObjetReseau are passed over.
void TBaseReseau::DeclarerObjet(TDeclarationObjetsReseau& declarations)
{
    declarations.AjouterDeclaration(new TInfoDeclarationBaseReseau(this));
    ParcourirTables([&](TCustomTable* t) {
        if (auto* o = Supports<IObjetReseau>(t))
            o->DeclarerObjet(declarations);
        return false;
    });
}

void TBaseReseau::AppliquerDeclaration(TDeclarationObjetsReseau& declarations)
{
    // Removing the base's entry leaves only table declarations for the tables to search; an empty
    // extraction skips the base itself.
    if (std::unique_ptr<TCustomInfoDeclaration> d(declarations.ExtraireDeclaration(0)); d)
        d->Appliquer(this);
    ParcourirTables([&](TCustomTable* t) {
        if (auto* o = Supports<IObjetReseau>(t))
            o->AppliquerDeclaration(declarations);
        return false;
    });
}

// Types are looked up by name at each call, so one that the manager does not find is skipped
// without an error.
void TBaseReseau::DebuterTransaction()
{
    enTransaction_ = 1;
    for (const auto& nom : types_)
        if (TTypeInterlocuteur* t = TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom(nom))
            t->DebuterTransaction();
}

void TBaseReseau::TerminerTransaction()
{
    enTransaction_ = 0;
    for (const auto& nom : types_)
        if (TTypeInterlocuteur* t = TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom(nom))
            t->TerminerTransaction();
}

// All the attached types are asked to validate, even after one has failed; their errors are
// gathered in res under the name of the base's class.
TErreurPossedee TBaseReseau::ValiderTransaction()
{
    TErreur* res = nullptr;
    for (const auto& nom : types_)
        if (TTypeInterlocuteur* t = TGestionnaireTypesInterlocuteur::TypeInterlocuteurParNom(nom))
            t->ValiderTransaction().Rattacher(res, ClassName() + " : ValiderTransaction");
    return TErreurPossedee(res);
}

// Without a base the declaration starts with an empty name and no tables.
TInfoDeclarationBaseReseau::TInfoDeclarationBaseReseau(TBaseReseau* base)
    : TInfoDeclarationObjetReseau(base), Nom(base ? base->Nom() : std::string()),
      NombreTables(base ? static_cast<uint32_t>(base->NombreTables()) : 0)
{
}

void TInfoDeclarationBaseReseau::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TInfoDeclarationObjetReseau::Serialiser(f, fmt);
    // The name is written twice, and Deserialiser reads two strings to match; dropping one write
    // would shift the table count that follows.
    f.EcrireChaine(Nom);
    f.EcrireChaine(Nom);
    f.EcrireCardinal(NombreTables);
}

void TInfoDeclarationBaseReseau::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TInfoDeclarationObjetReseau::Deserialiser(f, fmt);
    std::string second;
    // The count must be read as exactly 4 bytes; any shorter read, like a failed string, raises
    // the read error.
    if (f.LireChaine(Nom) < 0 || f.LireChaine(second) < 0 || f.LireCardinal(NombreTables) != 4 ||
        f.GetLectureIncomplete())
        throw EReadError("Erreur de lecture du flux");
}

// ---------------------------------------------------------------------------
// Articles

TypeIdent TArticleReseau::Ident() const
{
    // The identifier must be field 0 of the article, of type TChampIdent; another layout raises
    // the cast error instead of returning a wrong value.
    auto* c = dynamic_cast<TChampIdent*>(ChampNumero(0));
    if (!c)
        throw EInvalidCast("Transtypage de classe incorrect");
    return c->Valeur(Numero());
}

void TArticleReseau::SetIdent(TypeIdent v)
{
    auto* c = dynamic_cast<TChampIdent*>(ChampNumero(0));
    if (!c)
        throw EInvalidCast("Transtypage de classe incorrect");
    c->AffecterValeur(Numero(), v);
}

// Tries the identifier after the last one and advances the table's counter only if the creation
// succeeds. With a last identifier of 41, the article gets 42; after a failure the counter stays
// at 41 and the next attempt uses 42 again. A table that is not a TTableReseauBD leaves the
// identifier as the caller set it.
TErreurPossedee TArticleReseau::Creer(TTable& table)
{
    auto* reseau = dynamic_cast<TTableReseauBD*>(&table);
    if (reseau)
        SetIdent(reseau->DernierIdentifiant() + 1);
    TErreurPossedee e = TArticle::Creer(table);
    if (e.Reussite() && reseau)
        reseau->DefinirDernierIdentifiant(reseau->DernierIdentifiant() + 1);
    return e;
}

uint32_t TArticleReseau::IndexParIdent() { return gIndexParIdent; }

void TCrochetsArticleReseau::DefinirIndex(TTable& table) const
{
    // The key is field 0, where Ident is stored, and the unique option rejects two articles with
    // the same identifier in a table.
    gIndexParIdent = table.AjouterIndex("ArticleParIdent", {{0, false, 0}}, ruiCleUnique);
}

void InitialiserBaseReseau()
{
    InitialiserIdent();
    TInfoTypes::DeclarerProprietes(TArticleReseau::Classe(), {{"Ident", "TypeIdent", tkInteger, nullptr, 0, true}});
    // Static because only its address is handed over, so the object has to outlive this function.
    static const TCrochetsArticleReseau crochets;
    TArticle::DeclarerCrochets(TArticleReseau::Classe(), &crochets);
    // The list holds the concrete classes of this unit; the two table classes are declared
    // abstract and are left out. A new concrete class that has to be found by name must be added
    // here.
    for (const TClasse* c : {TBaseReseau::Classe(), TBasePersistante::Classe(), TInfoDeclarationBaseReseau::Classe(),
                             TInfoDeclarationTableReseau::Classe(), TArticleReseau::Classe()})
        TGestionnaireNomsDeClasse::EnregistrerClasse(c);
}
