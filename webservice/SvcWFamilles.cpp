/*
 * Serves the web service operations on families, on their headings, and on the links that class
 * elements such as subjects, teachers or rooms under those headings. A table of seven kinds drives
 * it: a row holds the operation names, message names and key checker of one kind, so the same
 * methods serve all the kinds and the registration at the end loops over the rows. The methods
 * share the current record of the model tables: a key check, a search or a creation moves it, and
 * the reads and edits that follow act on it, so the check has to come first.
 */
#include "webservice/SvcWFamilles.h"

#include "localisation/Traduction.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"
#include "runtime/EnsembleTrie.h"
#include "webservice/CadreOperations.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/SvcWMatieres.h"
#include "webservice/SvcWModulesCursus.h"

#include <set>

namespace {
namespace familles_svcw {

constexpr const char* Mot = "Familles";
// Number of the label index, shared by the exact search of a heading and by the "Libelle" sorts;
// the "Cle" sorts use 0.
constexpr int32_t IndexLibelle = 1;

// Each descriptor serves twice: the methods check an incoming label against it, and the
// registration declares it to the port.
const ChampTexteSvcW ChampLibelle{"Libelle", 13, true};
const ChampTexteSvcW ChampLibelleRubrique{"LibelleRubrique", 13, true};

// Prefixes a message name with the port's word. The "EcrFamille..." refusals are raised without
// it.
std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

// Derives the one, two and three key variants of a message. With "UneFamille", "Familles" and
// "Invalide" it gives "UneFamilleInvalide", "DeuxFamillesInvalides" and "TroisFamillesInvalides",
// the plural "s" going on the cause too. The registration lists these names literally, so a change
// here must be repeated there.
EntiteSvcW::InitialiseurComposite Composite(const std::string& un, const std::string& entites,
                                            const std::string& cause)
{
    // The three keys are built now and held by value: the parameters are references that may be
    // gone when the initialiser runs.
    return [u = Cle(un + cause), d = Cle("Deux" + entites + cause + "s"),
            t = Cle("Trois" + entites + cause + "s")](TypeChaineComposee& c) {
        InitialiserChaineComposeeCles(u, d, t, c);
    };
}

// Tells whether the key can be reached, and leaves its record current when it can. Callers rely on
// that move, since the tests that follow take no key. The table is tested first, so its handle is
// not used when the table does not exist.
bool Vivant(TTableModele& t, uint32_t cle) { return t.Existe() && XiAllerA(t.Handle(), cle); }

// Both readers take no key: they return the label of whichever record is current, so the caller
// must have positioned the table.
std::string LireLibelleFamille() { return std::string(FamilleCourant().Libelle.Texte()); }
std::string LireLibelleRubrique() { return std::string(SousFamilleCourant().Nom.Texte()); }

// The deletions refuse the whole set, before anything is deleted, when it
// names the apprenticeship family or one of its built-in headings.
void SupprimerEnsembleFamilles(TypeEnsembleTrie& ensemble)
{
    // The set counts from 1. The test order matters: Vivant makes the record current, then
    // EstFamilleCFA judges that record. A key that cannot be reached is passed over here and stays
    // in the set handed to the deletion. Checking and deleting in a single loop would lose the
    // all-or-nothing refusal.
    for (int32_t i = 1; i <= ensemble.Nombre; ++i)
        if (Vivant(TableFamille(), ensemble[i]) && EstFamilleCFA())
            LeverRefusModeleSvcW("EcrFamilleNonSupprimable");
    SupprimerTableauFamilles(ensemble);
}

void SupprimerEnsembleRubriques(TypeEnsembleTrie& ensemble)
{
    // Same two steps as for families, on the heading table: position, then test the current
    // heading.
    for (int32_t i = 1; i <= ensemble.Nombre; ++i)
        if (Vivant(TableSousFamille(), ensemble[i]) && EstSousFamilleCFA())
            LeverRefusModeleSvcW("EcrFamilleRubriqueNonSupprimable");
    SupprimerTableauSousFamilles(ensemble);
}

// The relation (element, family, heading) exists; the relation position is kept.
bool RelationExiste(uint32_t element, uint32_t famille, uint32_t rubrique)
{
    TTableModele& t = TableRelationFamille();
    if (!t.Existe())
        return false;
    // The key starts zeroed and its three fields are then filled, which matches the 3 given to
    // Parcourir. The visitor returns true at the first record met, since one match is enough.
    TypeRelationFamille cle{};
    cle.Element = element;
    cle.Famille = famille;
    cle.SousFamille = rubrique;
    return t.Parcourir(1, 3, &cle, [] { return true; });
}

// The heading's family, the heading verified (it is then current).
uint32_t FamilleDeLaRubrique(uint32_t rubrique)
{
    TSvcWFamilles::Rubriques().VerifierCle(rubrique);
    return SousFamilleCourant().Famille;
}

} // namespace familles_svcw
} // namespace

// Both validity tests also move the current record, and the entities below take them as their key
// checkers.
bool TSvcWFamilles::CleFamilleValide(uint32_t cle) { return familles_svcw::Vivant(TableFamille(), cle); }
bool TSvcWFamilles::CleRubriqueValide(uint32_t cle) { return familles_svcw::Vivant(TableSousFamille(), cle); }

const EntiteSvcW& TSvcWFamilles::Familles()
{
    // Built at the first call, then shared by all the callers through the returned reference.
    static const EntiteSvcW entite(TableFamille().AdresseHandle(), &CleFamilleValide,
                                   familles_svcw::Composite("UneFamille", "Familles", "Invalide"));
    return entite;
}

const EntiteSvcW& TSvcWFamilles::Rubriques()
{
    static const EntiteSvcW entite(TableSousFamille().AdresseHandle(), &CleRubriqueValide,
                                   familles_svcw::Composite("UneRubrique", "Rubriques", "Invalide"));
    return entite;
}

const std::vector<GenreFamilleSvcW>& TSvcWFamilles::Genres()
{
    // The order of the rows is part of the contract: the registration pairs rows 0 to 6 with the
    // C++ key types by position, so a row moved or inserted would get the wrong type. The vector
    // must stay static, because registered operations keep references to its rows. The last column
    // is a function, called each time an element key is checked.
    static const std::vector<GenreFamilleSvcW> genres = {
        {GenreFamilleMatiere, "Matiere", "AccederFamilleDeMatiereParLibelle", "RubriqueDeLaMatiereDeFamille",
         "AjouterUneRubriqueALaMatiere", "EnleverUneRubriqueALaMatiere", "AMatiere", "SupConstMatiereMin",
         "SupConstMatiereMin", "EchecAjoutImcompatibilite_DD", "EchecSuppressionRubriqueMatiere_DD",
         &TSvcWMatieres::Entite},
        {GenreFamilleProfesseur, "Enseignant", "AccederFamilleDEnseignantParLibelle", "RubriqueDeLEnseignantDeFamille",
         "AjouterUneRubriqueALEnseignant", "EnleverUneRubriqueALEnseignant", "AEnseignant", "SupConstEnseignantMin",
         "SupConstEnseignantMin", "EchecAjoutRubriqueEnseignant_DD", "EchecSuppressionRubriqueEnseignant_DD",
         &EnseignantsSvcW},
        {GenreFamilleDiplome, "Diplome", "AccederFamilleDeDiplomeParLibelle", "RubriqueDuDiplomeDeFamille",
         "AjouterUneRubriqueAuDiplome", "EnleverUneRubriqueAuDiplome", "ADiplome", "SupConstDiplome1",
         "SupConstDiplome1", "EchecAjoutRubriqueDiplome_DD", "EchecSuppressionRubriqueDiplome_DD", &DiplomesSvcW},
        {GenreFamilleEleve, "Etudiant", "AccederFamilleDEtudiantParLibelle", "RubriqueDeLEtudiantDeFamille",
         "AjouterUneRubriqueALEtudiant", "EnleverUneRubriqueALEtudiant", "AEtudiant", "SupConstEtudiant",
         "SupConstEtudiant", "EchecAjoutRubriqueEtudiant_DD", "EchecSuppressionRubriqueEtudiant_DD",
         &EtudiantsSvcW},
        {GenreFamilleSalle, "Salle", "AccederFamilleDeSalleParLibelle", "RubriqueDeLaSalleDeFamille",
         "AjouterUneRubriqueALaSalle", "EnleverUneRubriqueALaSalle", "ASalle", "SupConstSalle", "SupConstSalle",
         "EchecAjoutRubriqueSalle_DD", "EchecSuppressionRubriqueSalle_DD", &SallesSvcW},
        {GenreFamilleCursus, "Cursus", "AccederFamilleDeCursusParLibelle", "RubriqueDuCursusDeFamille",
         "AjouterUneRubriqueAuCursus", "EnleverUneRubriqueAuCursus", "ACursus", "SupConstCursus", "SupConstCursus",
         "EchecAjoutRubriqueCursus_DD", "EchecSuppressionRubriqueCursus_DD", &TSvcWModulesCursus::Cursus},
        {GenreFamilleModule, "Module", "AccederFamilleDeModuleParLibelle", "RubriqueDuModuleDeFamille",
         "AjouterUneRubriqueAuModule", "EnleverUneRubriqueAuModule", "AModule", "SupConstModule",
         "SupConstModuleMin", "EchecAjoutRubriqueModule_DD", "EchecSuppressionRubriqueModule_DD",
         &TSvcWModulesCursus::Modules},
    };
    return genres;
}

uint32_t TSvcWFamilles::NombreFamillesDuGenre(uint8_t genre)
{
    // The leading :: selects the model's free function; without it the name would resolve to this
    // method. A base without the table counts 0.
    return TableFamille().Existe() ? static_cast<uint32_t>(::NombreFamillesDuGenre(genre)) : 0;
}

ClesFamille TSvcWFamilles::ToutesLesFamillesDuGenre(uint8_t genre)
{
    ClesFamille r;
    if (TableFamille().Existe())
        ParcourirFamillesDuGenre(genre, [&r] {
            // The traversal makes each family current in turn, so its key is read from the table.
            // Returning false lets the traversal go on.
            r.Valeurs.push_back(TableFamille().NumeroCourant());
            return false;
        });
    return r;
}

CleFamille TSvcWFamilles::CreerFamilleDuGenre(const GenreFamilleSvcW& genre, const std::string& libelle)
{
    using namespace familles_svcw;
    VerifierChampTexteSvcW(Mot, ChampLibelle, libelle);
    // The suffix of a message name mirrors its arguments: _SS takes two texts, as here, _SD a text
    // and a number, _DD two numbers.
    if (!CreerFamille(genre.Genre, libelle))
        LeverRefusModeleSvcW(Cle("CreationImpossible_SS"), {libelle, TraduireCleTexte(genre.MotCreation)});
    // The key returned is that of the current record, so nothing that moves the table may come
    // between the creation and this line.
    return {TableFamille().NumeroCourant()};
}

CleFamille TSvcWFamilles::AccederFamilleParLibelle(const GenreFamilleSvcW& genre, const std::string& libelle)
{
    using namespace familles_svcw;
    VerifierChampTexteSvcW(Mot, ChampLibelle, libelle);
    // A missing table and an unknown label end in the same key error. The search is limited to the
    // kind, so a label that exists only under another kind is not found.
    if (!TableFamille().Existe() || !ChercherFamilleParLibelle(libelle, genre.Genre))
        LeverErreurCleSvcW(Cle("Introuvable_SS"), {libelle, TraduireCleTexte(genre.MotAcces)});
    return {TableFamille().NumeroCourant()};
}

uint32_t TSvcWFamilles::NombreRubriquesDeLaFamille(CleFamille famille)
{
    return TableSousFamille().Existe() ? static_cast<uint32_t>(NombreSousFamilles(famille.Valeur)) : 0;
}

ClesRubrique TSvcWFamilles::ToutesLesRubriquesDeLaFamille(CleFamille famille)
{
    ClesRubrique r;
    // An invalid family gives an empty list, not an error. The key check also makes the family
    // current, which the traversal needs since it is given no family.
    if (!CleFamilleValide(famille.Valeur) || !TableSousFamille().Existe())
        return r;
    ParcourirSousFamillesDeFamille([&r] {
        r.Valeurs.push_back(TableSousFamille().NumeroCourant());
        return false;
    });
    return r;
}

CleRubrique TSvcWFamilles::CreerRubriqueDeFamille(CleFamille famille, std::string libelle)
{
    using namespace familles_svcw;
    VerifierChampTexteSvcW(Mot, ChampLibelleRubrique, libelle);
    if (!TableSousFamille().Existe() || !CreerSousFamille(libelle, famille.Valeur))
        LeverRefusModeleSvcW(Cle("CreationRubriqueImpossible_SD"), {libelle, famille.Valeur});
    return {TableSousFamille().NumeroCourant()};
}

CleRubrique TSvcWFamilles::AccederRubriqueDeLaFamilleParLibelle(CleFamille famille, std::string libelle)
{
    using namespace familles_svcw;
    VerifierChampTexteSvcW(Mot, ChampLibelleRubrique, libelle);
    if (TableSousFamille().Existe()) {
        // The search values are written straight into the current heading record: family and name
        // together, so that the same label in another family does not match. The fields previously
        // in that record are overwritten, so nothing read before may be expected there.
        TypeSousFamille& travail = SousFamilleCourant();
        travail.Famille = famille.Valeur;
        travail.Nom.Affecter(libelle);
    }
    return {Rubriques().ChercherExact(IndexLibelle, Cle("RubriquesIntrouvable_SD"), {libelle, famille.Valeur})};
}

void TSvcWFamilles::ModifierLibelleFamille(CleFamille famille, std::string libelle)
{
    using namespace familles_svcw;
    // Key first, then the built-in family test, which reads the record just made current, then the
    // label. A call wrong on several counts reports the first of these.
    Familles().VerifierCle(famille.Valeur);
    if (EstFamilleCFA())
        LeverRefusModeleSvcW("EcrFamilleNonEditable");
    VerifierChampTexteSvcW(Mot, ChampLibelle, libelle);
    // The first function tells whether the label is already the requested one, the second makes
    // the change and returns its outcome. Both hold the label by reference, so they must not
    // outlive this call.
    Familles().Modifier(
        famille.Valeur, [&] { return LireLibelleFamille() == libelle; },
        [&] { return ModifierNomFamille(libelle); }, Cle("EchecModificationLibelle_D"));
}

void TSvcWFamilles::ModifierLibelleRubrique(CleRubrique rubrique, std::string libelle)
{
    using namespace familles_svcw;
    // The check makes the heading current for the built-in test that follows, as for a family.
    Rubriques().VerifierCle(rubrique.Valeur);
    if (EstSousFamilleCFA())
        LeverRefusModeleSvcW("EcrFamilleRubriqueNonEditable");
    VerifierChampTexteSvcW(Mot, ChampLibelleRubrique, libelle);
    Rubriques().Modifier(
        rubrique.Valeur, [&] { return LireLibelleRubrique() == libelle; },
        [&] { return ModifierNomSousFamille(libelle); }, Cle("EchecModificationLibelleRubrique_D"));
}

ClesRubrique TSvcWFamilles::RubriquesDeLElement(const GenreFamilleSvcW& genre, uint32_t famille, uint32_t element)
{
    Familles().VerifierCle(famille);
    genre.Elements().VerifierCle(element);
    // The set removes duplicates and sorts: relations met with headings 7, 3, 7 give 3, 7.
    std::set<uint32_t> rubriques;
    TTableModele& t = TableRelationFamille();
    if (t.Existe()) {
        TypeRelationFamille cle{};
        cle.Element = element;
        cle.Famille = famille;
        // Only the first two key fields, element and family, are compared here, against three in
        // RelationExiste, so every heading of the family is met.
        t.Parcourir(1, 2, &cle, [&rubriques] {
            rubriques.insert(RelationFamilleCourant().SousFamille);
            return false;
        });
    }
    return {{rubriques.begin(), rubriques.end()}};
}

void TSvcWFamilles::AjouterRubrique(const GenreFamilleSvcW& genre, uint32_t rubrique, uint32_t element)
{
    // The family is taken from the heading, so the caller cannot name one that disagrees with it.
    const uint32_t famille = familles_svcw::FamilleDeLaRubrique(rubrique);
    genre.Elements().VerifierCle(element);
    // The element's link in this family is removed before the new one is made, so adding replaces.
    // With headings 11 and 12 in family 4, an element 30 under 11 that is added to 12 loses (30,
    // 4, 11) and gains (30, 4, 12). The result is ignored because having no earlier link is
    // normal.
    static_cast<void>(SupprimerRelationFamille(famille, element));
    if (!CreerRelationFamille(rubrique, element))
        LeverRefusModeleSvcW(familles_svcw::Cle(genre.EchecAjout), {rubrique, element});
}

void TSvcWFamilles::EnleverRubrique(const GenreFamilleSvcW& genre, uint32_t rubrique, uint32_t element)
{
    using namespace familles_svcw;
    const uint32_t famille = FamilleDeLaRubrique(rubrique);
    genre.Elements().VerifierCle(element);
    static_cast<void>(SupprimerRelationFamille(famille, element));
    // Success is judged by the state reached, not by the result of the deletion: if the relation
    // is no longer found the call succeeds, even when there was none to remove.
    if (RelationExiste(element, famille, rubrique))
        LeverRefusModeleSvcW(Cle(genre.EchecRetrait), {rubrique, element});
}

void DeclarerOperationsFamilles(TableOperationsSoap& table, size_t port)
{
    using namespace familles_svcw;
    using S = TypeScalaireSoap;
    using T = TSvcWFamilles;
    PortEntiteSvcW<S::CleFamille> f(table, port, T::Familles(), {"Famille", "Familles", true});
    PortEntiteSvcW<S::CleRubrique> r(table, port, T::Rubriques(), {"Rubrique", "Rubriques", true});
    // Message names used by the methods above, written without the port's word. A new message in a
    // method needs its name added here; those that depend on the kind come from the rows just
    // below.
    for (const char* cause :
         {"UneFamilleInvalide", "DeuxFamillesInvalides", "TroisFamillesInvalides", "UneRubriqueInvalide",
          "DeuxRubriquesInvalides", "TroisRubriquesInvalides", "CreationImpossible_SS",
          "CreationRubriqueImpossible_SD", "Introuvable_SS", "RubriquesIntrouvable_SD",
          "EchecModificationLibelle_D", "EchecModificationLibelleRubrique_D"})
        f.CleMessage(cause);
    for (const GenreFamilleSvcW& g : T::Genres()) {
        f.CleMessage(g.EchecAjout);
        f.CleMessage(g.EchecRetrait);
    }
    f.ChampsTexte({ChampLibelle, ChampLibelleRubrique});

    // Every kind in turn, with its element key type.
    auto pourChaqueGenre = [](auto&& etape) {
        // The empty key passed with each row only carries its type, from which the generic steps
        // deduce E. Keep this list in step with the rows of Genres.
        const auto& g = T::Genres();
        etape(CleMatiere{}, g[0]);
        etape(CleEnseignant{}, g[1]);
        etape(CleDiplome{}, g[2]);
        etape(CleEtudiant{}, g[3]);
        etape(CleSalle{}, g[4]);
        etape(CleCursus{}, g[5]);
        etape(CleModule{}, g[6]);
    };

    // Key validity, counts and lists.
    f.Validite();
    r.Validite();
    f.Filtres();
    r.Filtres();
    // The operation name ends with the kind's word, as in "NombreFamillesDuGenreSalle". Only the
    // kind's number is copied into the function.
    for (const GenreFamilleSvcW& g : T::Genres())
        f.Fonction<uint32_t>(std::string("NombreFamillesDuGenre") + g.Mot, {},
                             std::function<uint32_t()>([genre = g.Genre] { return T::NombreFamillesDuGenre(genre); }));
    for (const GenreFamilleSvcW& g : T::Genres())
        f.Fonction<ClesFamille>(
            std::string("ToutesLesFamillesDuGenre") + g.Mot, {},
            std::function<ClesFamille()>([genre = g.Genre] { return T::ToutesLesFamillesDuGenre(genre); }));
    f.Operation("NombreRubriquesDeLaFamille", {"AFamille"}, &T::NombreRubriquesDeLaFamille);
    f.Operation("ToutesLesRubriquesDeLaFamille", {"AFamille"}, &T::ToutesLesRubriquesDeLaFamille);

    // Creation, lookup and deletion.
    for (const GenreFamilleSvcW& g : T::Genres())
        f.Fonction<CleFamille, std::string>(
            std::string("CreerFamilleDuGenre") + g.Mot, {"ALibelle"},
            std::function<CleFamille(std::string)>([&g](std::string l) { return T::CreerFamilleDuGenre(g, l); }));
    f.Operation("CreerRubriqueDeFamille", {"AFamille", "ALibelle"}, &T::CreerRubriqueDeFamille);
    // Here the whole operation name comes from the row, as its wording varies with the kind.
    // Capturing g by reference is sound after the loop ends, because it designates a row of the
    // static vector.
    for (const GenreFamilleSvcW& g : T::Genres())
        f.Fonction<CleFamille, std::string>(
            g.Acces, {"ALibelle"},
            std::function<CleFamille(std::string)>([&g](std::string l) { return T::AccederFamilleParLibelle(g, l); }));
    f.Operation("AccederRubriqueDeLaFamilleParLibelle", {"AFamille", "ALibelle"},
                &T::AccederRubriqueDeLaFamilleParLibelle);
    // The port is given the functions that check the whole set, not the model's deletions
    // directly, so that the built-in records stay protected.
    f.Suppression(false, SupprimerEnsembleFamilles);
    r.Suppression(false, SupprimerEnsembleRubriques);

    // Labels.
    f.Getter({"Libelle", "Libelles"}, {}, LireLibelleFamille);
    f.TableauGetter({"Libelle", "Libelles"}, {}, LireLibelleFamille);
    r.Getter({"Libelle", "Libelles"}, {}, LireLibelleRubrique);
    r.TableauGetter({"Libelle", "Libelles"}, {}, LireLibelleRubrique);
    f.Operation("ModifierLibelleFamille", {"AFamille", "ALibelle"}, &T::ModifierLibelleFamille);
    r.Operation("ModifierLibelleRubrique", {"ARubrique", "ALibelle"}, &T::ModifierLibelleRubrique);

    // Classing elements: the heading reads, the adds, the removes.
    pourChaqueGenre([&f]<class E>(E, const GenreFamilleSvcW& g) {
        // E types the element parameter of the operation; only its number is passed on, which lets
        // one untyped method serve the seven kinds.
        f.Fonction<ClesRubrique, CleFamille, E>(g.Lecture, {"AFamille", g.Parametre},
                                                std::function<ClesRubrique(CleFamille, E)>([&g](CleFamille c, E e) {
                                                    return T::RubriquesDeLElement(g, c.Valeur, e.Valeur);
                                                }));
    });
    pourChaqueGenre([&f]<class E>(E, const GenreFamilleSvcW& g) {
        f.Fonction<void, CleRubrique, E>(g.Ajout, {"ARubrique", g.Parametre},
                                         std::function<void(CleRubrique, E)>([&g](CleRubrique c, E e) {
                                             T::AjouterRubrique(g, c.Valeur, e.Valeur);
                                         }));
    });
    pourChaqueGenre([&f]<class E>(E, const GenreFamilleSvcW& g) {
        f.Fonction<void, CleRubrique, E>(g.Retrait, {"ARubrique", g.Parametre},
                                         std::function<void(CleRubrique, E)>([&g](CleRubrique c, E e) {
                                             T::EnleverRubrique(g, c.Valeur, e.Valeur);
                                         }));
    });

    // Sorts.
    f.Tris({{"Cle", 0}, {"Libelle", IndexLibelle}});
    r.Tris({{"Cle", 0}, {"Libelle", IndexLibelle}});
}
