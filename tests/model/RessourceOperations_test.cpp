/*
 * Checks the operations that change, create and delete resources, in the two ways they can work.
 * In client mode a change becomes one request to the server and the local table stays as it was;
 * in exclusive mode the record is written at once, marked, and its dependent records follow. The
 * operations act on the current resource, so the tests position the table first and then look at
 * the result, at what the fake services recorded and at the position left behind. Two tests stand
 * apart: one classifies a new number of rooms from a plain state, the other reads the effective
 * student count under two global options.
 */
#include "model/tables/SupRessource.h"

#include "BaseModeleEssai.h"
#include "HarnaisTable.h"
#include "../dataclient/Support.h"
#include "../support/InterfaceEssai.h"

#include "dataclient/CodesTraitement.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCivilite.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupFamille.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLieu.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRelationRessourceMatiere.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupStatut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Network identifiers, chosen to differ from record numbers. The civility, status, place, cursus
// and site are each record 1 of their table, so a test that passes 1 and expects 6, 36, 60 or 3
// proves that the translation took place.
constexpr int32_t IdCivilite = 6, IdStatut = 72, IdLieu = 36, IdCursus = 60, NumeroSite = 3;
constexpr int32_t IdProf = 1120, IdSalle = 2240, IdDiplome = 3360, IdTD = 4480;

// Gives each test one civility, status, place, cursus and site to refer to, and the means to add
// resources as if the server had sent them.
class OperationsRessourceTest : public BaseModeleEssai {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        Inserer(SlotCivilite, IdCivilite, [](uint8_t* r) { reinterpret_cast<TypeCivilite*>(r)->Titre.Affecter("M."); });
        // Quotity 1435 h, T1 840 h, fixed T2 share 184.5 h, T3 0: the status
        // leaves 410.5 h of T2.
        Inserer(SlotStatut, IdStatut, [](uint8_t* r) {
            // Hours are held in hundredths: 143500 is 1435 h and 18450 is 184.5 h. The T1 and T3
            // expected in the exclusive mode test are worked out from these figures.
            auto* s = reinterpret_cast<TypeStatut*>(r);
            s->Nom.Affecter("PEG");
            s->Quotite = 143500;
            s->T1 = 84000;
            s->T2Forfait = 18450;
            s->Defaut = 1;
        });
        Inserer(SlotLieu, IdLieu, [](uint8_t* r) { reinterpret_cast<TypeLieu*>(r)->Nom.Affecter("Annecy"); });
        Inserer(SlotCursus, IdCursus, [](uint8_t*) {});
        // The site has three different values, identifier 40, number 3 and record 1, so sending
        // the wrong one cannot go unnoticed.
        Inserer(SlotSite, 40, [](uint8_t* r) {
            reinterpret_cast<TypeSite*>(r)->Numero = NumeroSite;
            reinterpret_cast<TypeSite*>(r)->Nom.Affecter("Nord");
        });
    }
    void TearDown() override
    {
        // This global outlives the fixture, so a test that turned it on would otherwise change the
        // tests run after it.
        GestionParEleves = false;
        BaseModeleEssai::TearDown();
    }
    // A resource as the server's order brings it; its record number.
    static uint32_t Recue(int32_t id, uint8_t genre, const std::string& code, const std::string& nom)
    {
        // The 20 is the entered count, on which the "same entered count" case of the unchanged
        // values test relies.
        InitialiserRessource(genre, 20);
        TypeRessource& r = RessourceCourant();
        r.Identifiant = id;
        r.Code.Affecter(code);
        r.Nom.Affecter(nom);
        r.NumeroCreation = static_cast<uint32_t>(id);
        // The insertion takes the current record buffer and leaves the new record current, so its
        // number can be read just after, and callers can go on working with that resource.
        EXPECT_TRUE(XiInserer(TableRessource().Handle()));
        return TableRessource().NumeroCourant();
    }
    // A teacher, a room, a diploma and a TD as read from the server.
    void Quatre()
    {
        // The calls leave the TD current, and it has neither code nor name. Tests have to position
        // the table themselves before they change another resource.
        prof = Recue(IdProf, GenreProfesseur, "DUR", "DURAND");
        salle = Recue(IdSalle, GenreSalle, "S1", "Salle 1");
        diplome = Recue(IdDiplome, GenreDiplome, "TS1", "Terminale S1");
        td = Recue(IdTD, GenreTD, "", "");
    }

    // Record numbers, not identifiers. They stay 0 until Quatre runs, and GoogleTest builds a new
    // fixture for each test, so nothing carries over.
    uint32_t prof = 0, salle = 0, diplome = 0, td = 0;
};

// Gives the bytes of a week set as the type itself stores them, to be placed in an expected
// request.
std::vector<uint8_t> Semaines(std::initializer_list<int> semaines)
{
    TypeDomaineHebdomadaire d{};
    for (int s : semaines)
        d.Inclure(s);
    return {std::begin(d.octets), std::end(d.octets)};
}

} // namespace

// Runs each change in client mode and checks the code, the identifier and the exact bytes sent,
// then that neither the table nor the marks moved.
TEST_F(OperationsRessourceTest, EachClientModeCodeSendsTheIdentifierAndTheValueAtItsExactSize)
{
    Quatre();
    struct Cas {
        const char* quoi;
        uint32_t* ressource;
        // The change is kept as a callable because it must run after the table has been positioned
        // and after the fake services of that row exist.
        std::function<bool()> changer;
        uint32_t code;
        int32_t id;
        std::vector<uint8_t> donnees;
    };
    // References are given as record numbers and leave as identifiers: civility 1 goes out as 6,
    // town 1 as 36, cursus 1 as 60, while 0 stays 0 for no civility. The site is the exception and
    // leaves as its own number, 3. Strings are checked with their field capacity, so "740000" is
    // cut to "74000" for a capacity of 5, and an empty owner is replaced by "SPR".
    const std::vector<Cas> cas = {
        {"name", &prof, [] { return ModifierNomRessource("MARTIN"); }, CM_MODIFIER_NOM_RESSOURCE, IdProf,
         ChaineCourte("MARTIN", 30)},
        {"code", &salle, [] { return ModifierCodeRessource("S2"); }, CM_MODIFIER_CODE_RESSOURCE, IdSalle,
         ChaineCourte("S2", 16)},
        {"hours per day", &diplome, [] { return ModifierMaxHeuresJourRessource(12); },
         CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, IdDiplome, Entier32(12)},
        {"hours per week", &prof, [] { return ModifierMaxHeuresHebdoRessource(60); },
         CM_MODIFIER_MAXHEURESHEBDO_RESSOURCE, IdProf, Entier32(60)},
        {"not teaching", &td, [] { return ModifierHorsEnseignementRessource(1); },
         CM_MODIFIER_HORS_ENSEIGNEMENT_RESSOURCE, IdTD, Octets({1})},
        {"civility", &prof, [] { return ModifierCiviliteRessource(1); }, CM_MODIFIER_CIVILITE_RESSOURCE, IdProf,
         Entier32(IdCivilite)},
        {"no civility", &prof, [] { return ModifierCiviliteRessource(0); }, CM_MODIFIER_CIVILITE_RESSOURCE, IdProf,
         Entier32(0)},
        {"quota", &prof, [] { return ModifierQuotiteServiceRessource(90000); },
         CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, IdProf, Entier32(90000)},
        {"cursus", &td, [] { return ModifierCursusRessource(1); }, CM_MODIFIER_CURSUS_RESSOURCE, IdTD,
         Entier32(IdCursus)},
        {"number of rooms", &salle, [] { return ModifierNombreSallesRessource(3); },
         CM_MODIFIER_NOMBRE_SALLES_RESSOURCE, IdSalle, Entier32(3)},
        {"password", &prof, [] { return ModifierMotDePasseRessource("secret"); },
         CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, IdProf, ChaineCourte("secret", 30)},
        {"first name", &prof, [] { return ModifierPrenomRessource("Claire"); }, CM_MODIFIER_PRENOM_RESSOURCE, IdProf,
         ChaineCourte("Claire", 30)},
        {"e-mail", &prof, [] { return ModifierEMailRessource("c@d.fr"); }, CM_MODIFIER_EMAIL_RESSOURCE, IdProf,
         ChaineCourte("c@d.fr", 50)},
        {"entered count", &salle, [] { return ModifierEffectifSaisiRessource(35); },
         CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, IdSalle, Entier32(35)},
        {"maiden name", &prof, [] { return ModifierNomJFRessource("LEROY"); }, CM_MODIFIER_NOMJF_RESSOURCE, IdProf,
         ChaineCourte("LEROY", 30)},
        {"date", &prof, [] { return ModifierDateRessource(30000.5); }, CM_MODIFIER_DATE_RESSOURCE, IdProf,
         Reel64(30000.5)},
        {"address 1", &prof, [] { return ModifierAdresse1Ressource("1 rue Haute"); }, CM_MODIFIER_ADRESSE1_RESSOURCE,
         IdProf, ChaineCourte("1 rue Haute", 60)},
        {"address 2", &prof, [] { return ModifierAdresse2Ressource("Bat. B"); }, CM_MODIFIER_ADRESSE2_RESSOURCE,
         IdProf, ChaineCourte("Bat. B", 60)},
        {"postal code, cut to 5", &prof, [] { return ModifierCodePostalRessource("740000"); },
         CM_MODIFIER_CODEPOSTAL_RESSOURCE, IdProf, ChaineCourte("74000", 5)},
        {"town", &prof, [] { return ModifierVilleRessource(1); }, CM_MODIFIER_VILLE_RESSOURCE, IdProf,
         Entier32(IdLieu)},
        {"mobile", &prof, [] { return ModifierTelPortableRessource("0600"); }, CM_MODIFIER_TELPORTABLE_RESSOURCE,
         IdProf, ChaineCourte("0600", 20)},
        {"landline", &prof, [] { return ModifierTelFixeRessource("0450"); }, CM_MODIFIER_TELFIXE_RESSOURCE, IdProf,
         ChaineCourte("0450", 20)},
        {"owner", &diplome, [] { return ModifierProprietaireRessource("ABC"); }, CM_MODIFIER_PROPRIETAIRE_RESSOURCE,
         IdDiplome, ChaineCourte("ABC", 3)},
        {"empty owner", &diplome, [] { return ModifierProprietaireRessource(""); },
         CM_MODIFIER_PROPRIETAIRE_RESSOURCE, IdDiplome, ChaineCourte("SPR", 3)},
        {"identifier", &salle, [] { return ModifierIdentifiantRessource("R-001"); },
         CM_MODIFIER_IDENTIFIANT_RESSOURCE, IdSalle, ChaineCourte("R-001", 80)},
        {"site, as its number", &salle, [] { return ModifierSiteRessource(1); }, CM_MODIFIER_SITE_RESSOURCE, IdSalle,
         Entier32(NumeroSite)},
        {"weeks removed", &prof,
         [] {
             // The first argument travels as the leading byte, 0 for weeks removed, ahead of the
             // week set. This goes out with the HTML display off, while the same call with 1 is
             // refused in that state by the next test.
             TypeDomaineHebdomadaire d{};
             d.Inclure(3);
             d.Inclure(40);
             return ModifierDomaineModifieRessource(0, d);
         },
         CM_MODIFIER_DOMAINE_MODIFIE_RESS, IdProf, Octets({0}) + Semaines({3, 40})},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The operations take no resource argument, so the row's resource must be made current
        // before the copy is taken and the change is run.
        ASSERT_TRUE(TableRessource().AllerA(*c.ressource));
        const TypeRessource avant = RessourceCourant();
        // New fake services for each row, so the request count starts at zero and one row's marks
        // or codes cannot hide another's.
        TServicesFactices s;
        EXPECT_TRUE(c.changer());
        // ASSERT rather than EXPECT: checking the contents makes no sense unless exactly one
        // request was recorded.
        ASSERT_EQ(s.Requetes.size(), 1u);
        VerifierRequete(s, c.code, c.id, c.donnees);
        EXPECT_TRUE(s.Pile.empty()) << "the code is popped";
        EXPECT_TRUE(s.Marques.empty());
        // The record is read again from the table before the comparison, so a change written there
        // would show and not just one left in the buffer.
        ASSERT_TRUE(TableRessource().AllerA(*c.ressource));
        EXPECT_EQ(std::memcmp(&avant, &RessourceCourant(), sizeof avant), 0) << "the server's order changes the table";
    }
    // A refused request is a false result.
    TableRessource().AllerA(prof);
    TServicesFactices s;
    // Queues a failed answer for the next request. The earlier rows queued nothing and succeeded,
    // so the false result comes from this answer.
    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(ModifierMaxHeuresJourRessource(5));
}

// Nothing may be sent for these rows, but the result still varies: an unchanged value gives true,
// a missing right gives false, and a wrong kind or an unknown reference gives one or the other
// depending on the operation.
TEST_F(OperationsRessourceTest, UnchangedValuesWrongKindsAndMissingRightsSendNothing)
{
    Quatre();
    struct Cas {
        const char* quoi;
        uint32_t* ressource;
        std::function<bool()> changer;
        bool resultat;
        // Off by default, so that just the rows about a missing right have to state it.
        bool sansDroit = false;
    };
    // The results do not follow one general rule. On a room, a first name or a civility is ignored
    // with true, but an e-mail or a quota gives false. A missing civility record gives true, a
    // missing town or cursus false. Callers may depend on these differences, so a change to one
    // operation should not be copied to the others without a look at this table.
    const std::vector<Cas> cas = {
        {"the same name", &prof, [] { return ModifierNomRessource("DURAND"); }, true},
        {"the same name, cut to 30", &diplome,
         [] { return ModifierNomRessource("Terminale S1"); }, true},
        {"the same code", &salle, [] { return ModifierCodeRessource("S1"); }, true},
        {"the same entered count", &salle, [] { return ModifierEffectifSaisiRessource(20); }, true},
        {"a room's e-mail", &salle, [] { return ModifierEMailRessource("x@y"); }, false},
        {"a room's quota", &salle, [] { return ModifierQuotiteServiceRessource(1); }, false},
        {"a teacher's number of rooms", &prof, [] { return ModifierNombreSallesRessource(2); }, false},
        {"a teacher's cursus", &prof, [] { return ModifierCursusRessource(0); }, false},
        {"a diploma's site", &diplome, [] { return ModifierSiteRessource(1); }, true},
        {"a room's first name", &salle, [] { return ModifierPrenomRessource("Jean"); }, true},
        {"a room's civility", &salle, [] { return ModifierCiviliteRessource(1); }, true},
        {"a civility that does not exist", &prof, [] { return ModifierCiviliteRessource(9); }, true},
        {"a town that does not exist", &prof, [] { return ModifierVilleRessource(9); }, false},
        {"a cursus that does not exist", &diplome, [] { return ModifierCursusRessource(9); }, false},
        {"new weeks while the HTML display is off", &prof,
         [] { return ModifierDomaineModifieRessource(1, TypeDomaineHebdomadaire::Tout()); }, false},
        {"a teacher's name without the right", &prof, [] { return ModifierNomRessource("X"); }, false, true},
        {"a civility without the right", &prof, [] { return ModifierCiviliteRessource(1); }, false, true},
        {"a first name without the right", &prof, [] { return ModifierPrenomRessource("Jean"); }, false, true},
        {"a site without the right", &salle, [] { return ModifierSiteRessource(1); }, false, true},
        {"an identifier without the right", &diplome, [] { return ModifierIdentifiantRessource("D"); }, false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ASSERT_TRUE(TableRessource().AllerA(*c.ressource));
        // Set again for every row: an empty user code stands for nobody connected, and it would
        // otherwise stay in force for the rows that need the supervisor.
        BaseUtilisateurs().CodeUtilisateurConnecte = c.sansDroit ? "" : CODE_SUPERVISEUR;
        TServicesFactices s;
        EXPECT_EQ(c.changer(), c.resultat);
        EXPECT_TRUE(s.Requetes.empty());
        // The code must not even have been pushed, which shows that the refusal comes before the
        // request is prepared.
        EXPECT_TRUE(s.CodesEmpiles.empty());
    }
    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    TableRessource().AllerA(prof);
    // Recue leaves the grouping current, so the renaming below applies to it and not to the
    // teacher selected just before.
    Recue(5600, GenreRegroupement, "G", "Groupe");
    TServicesFactices s;
    EXPECT_TRUE(ModifierNomRessource("Groupe 2")) << "a grouping needs no right";
    EXPECT_EQ(s.Requetes.size(), 1u);
}

// Works on states built by hand, with no resource in the table, so each rule is tried with just
// the figures it needs.
TEST_F(OperationsRessourceTest, TheNumberOfRoomsChangeIsClassified)
{
    struct Cas {
        const char* quoi;
        TEtatGroupeSalles etat;
        int32_t nombre;
        uint8_t code;
    };
    auto groupe = [](int32_t actuel, int32_t requis, int32_t sous, int32_t occurrences, bool chevauchent) {
        TEtatGroupeSalles e;
        e.NombreActuel = actuel;
        e.NombreRequis = requis;
        e.SousRessources = sous;
        e.MaxOccurrences = occurrences;
        e.CoursSeChevauchent = chevauchent;
        return e;
    };
    // A default state stands for a single room outside any group; the two states that follow
    // change one field of it each.
    TEtatGroupeSalles seule;
    TEtatGroupeSalles membre;
    membre.DansUnGroupe = true;
    TEtatGroupeSalles professeur;
    professeur.Genre = GenreProfesseur;
    // Lowering a group is judged against its courses' need: from 5 to 3 with 3 needed gives 3,
    // with 4 needed it gives 7. Going down to 1 follows other rules: a need of 3 does not prevent
    // code 4, but two rooms taken by a course give 8, overlapping courses 9, and two member rooms
    // 10, where a single member is still accepted.
    const std::vector<Cas> cas = {
        {"a single room keeps 1", seule, 1, 0},
        {"a group raised", groupe(3, 3, 3, 0, false), 5, 0},
        {"a group keeps its number", groupe(3, 3, 3, 0, false), 3, 0},
        {"a single room becomes a group", seule, 2, 1},
        {"a group lowered, still enough", groupe(5, 3, 1, 0, false), 3, 3},
        {"a group becomes a room, nothing left", groupe(3, 3, 1, 0, false), 1, 4},
        {"a group becomes a room, one room per course, no overlap", groupe(3, 3, 0, 1, false), 1, 4},
        {"a room of a group asked to become a group", membre, 2, 5},
        {"not a room", professeur, 2, 6},
        {"a group lowered below its courses' need", groupe(5, 4, 1, 0, false), 3, 7},
        {"a course takes two rooms of the group", groupe(3, 3, 1, 2, false), 1, 8},
        {"two courses share a week at a place", groupe(3, 3, 1, 1, true), 1, 9},
        {"member rooms left", groupe(3, 3, 2, 0, false), 1, 10},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(ClasserNombreSalles(c.etat, c.nombre), c.code);
    }
}

// Follows one teacher and then one room through changes written directly to the table, with the
// marks counted to tell a real write from a call that had nothing to do.
TEST_F(OperationsRessourceTest, ExclusiveModeChangesTheRecordMarksItAndKeepsTheRules)
{
    TServicesFactices s(true);
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "DUR", "DURAND", "Claire", 0, 1, 0));
    const uint32_t p = TableRessource().NumeroCourant();
    // The creation left marks of its own; they are dropped so that the count below covers the five
    // changes alone.
    s.Marques.clear();
    // The session number is kept to check that it goes up by one for each mark, hence by 6 for the
    // six marks expected.
    const int session = s.Session;
    EXPECT_TRUE(ModifierNomRessource("MARTIN"));
    EXPECT_TRUE(ModifierCiviliteRessource(1));
    EXPECT_TRUE(ModifierVilleRessource(1));
    EXPECT_TRUE(ModifierProprietaireRessource(""));
    EXPECT_TRUE(ModifierDateRessource(30000.0));
    ASSERT_TRUE(TableRessource().AllerA(p));
    // A reference to the current record buffer, not a copy: it shows whatever resource is current
    // when it is read.
    const TypeRessource& r = RessourceCourant();
    EXPECT_EQ(r.Nom.Texte(), "MARTIN");
    EXPECT_EQ(r.ReferenceA, 1);
    EXPECT_EQ(r.Ville, 1u);
    EXPECT_EQ(r.Proprietaire.Texte(), "SPR");
    EXPECT_EQ(r.DateNaissance, 30000.0);
    // Name, civility, town, owner and date mark the resource once each, and the name adds a sixth
    // mark because the marker relation holds its own copy of it.
    EXPECT_EQ(s.Marques.size(), 6u) << "five changes, and the new name copied into the marker relation";
    for (const auto& m : s.Marques)
        EXPECT_EQ(m.first, 1);
    EXPECT_EQ(s.Session, session + 6);
    EXPECT_TRUE(s.Requetes.empty());
    // The same civility is not written again.
    EXPECT_TRUE(ModifierCiviliteRessource(1));
    EXPECT_EQ(s.Marques.size(), 6u);

    // Quota 900 h: T3 = 900 x 184.5 / 1435, T1 = (900 - T3 - 184.5) x 840 / (410.5 + 840).
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(p));
    // A copy is needed because the selection made after the change loads the new quota record into
    // the same buffer.
    const TypeQuotite quotiteAvant = QuotiteCourant();
    EXPECT_TRUE(ModifierQuotiteServiceRessource(90000));
    EXPECT_EQ(RessourceCourant().ValeurC, 90000);
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(p));
    EXPECT_NE(std::memcmp(&quotiteAvant, &QuotiteCourant(), sizeof quotiteAvant), 0)
        << "the weekly quotas follow the new quota";
    // In hundredths, 90000 x 18450 / 143500 = 11571.43, rounded to 11571.
    EXPECT_EQ(RessourceCourant().T3, 11571);
    // The rounded T3 must be used: (90000 - 11571 - 18450) x 84000 / 125050 = 40289.77, which
    // rounds to 40290. Keeping the fraction of T3 would give 40289.48 and so 40289.
    EXPECT_EQ(RessourceCourant().T1, 40290);
    EXPECT_EQ(RessourceCourant().T2, T2DuStatutPourT1(40290));

    // A name that makes a duplicate of index 1 fails and leaves the record.
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "DUR", "DURAND", "Claire", 0, 1, 0));
    // "martin" collides with the first teacher's "MARTIN", so the index sets case aside. The two
    // teachers share code and first name, which leaves the name alone to tell them apart.
    EXPECT_FALSE(ModifierNomRessource("martin"));
    EXPECT_EQ(RessourceCourant().Nom.Texte(), "DURAND");

    // The modified weeks: always false, the record changed only when the weeks change.
    ParametresBase().OptionAffichageHTML = 1;
    TypeDomaineHebdomadaire trois{};
    trois.Inclure(3);
    s.Marques.clear();
    // Takes week 3 out. The result is false even though the record changes, so the test reads the
    // weeks and the marks instead of the result.
    EXPECT_FALSE(ModifierDomaineModifieRessource(0, trois));
    EXPECT_FALSE(RessourceCourant().DomaineModifie.Contient(3));
    EXPECT_FALSE(ModifierDomaineModifieRessource(0, trois));
    // Two calls but one mark: the second removal finds week 3 already gone and writes nothing.
    EXPECT_EQ(s.Marques.size(), 1u) << "nothing written when the weeks stay";
    EXPECT_FALSE(ModifierDomaineModifieRessource(1, trois));
    EXPECT_TRUE(RessourceCourant().DomaineModifie.Contient(3));
    ParametresBase().OptionAffichageHTML = 0;

    // A room: 0 rooms and a protected room are refused; a single room becomes a group.
    ASSERT_TRUE(CreerRessource(GenreSalle, "S1", "Salle 1", "", 0, 1, 30));
    EXPECT_FALSE(ModifierNombreSallesRessource(0));
    EXPECT_TRUE(ModifierNombreSallesRessource(3));
    EXPECT_TRUE(EstGroupeDeSalles());
    EXPECT_TRUE(ModifierNombreSallesRessource(1)) << "no member room, no course";
    // Sets the protection straight in the record and writes it with XiModifier, without going
    // through the operations under test.
    RessourceCourant().ReferenceB = 1;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    EXPECT_FALSE(ModifierNombreSallesRessource(2)) << "protected";
    EXPECT_FALSE(ModifierEffectifSaisiRessource(50)) << "protected";
}

// Tries one identifier on several kinds of resource. The kinds in the title are compared together,
// teachers and rooms separately.
TEST_F(OperationsRessourceTest, DiplomasTdAndOptionsShareOneIdentifierSpace)
{
    TServicesFactices s(true);
    ASSERT_TRUE(CreerRessource(GenreTD, "", "", "", 0, 1, 0));
    ASSERT_TRUE(ModifierIdentifiantRessource("X1"));
    // The identifier was given to the TD while it was still current from its creation, so this
    // number is that of the holder of "X1".
    const uint32_t tdX = TableRessource().NumeroCourant();
    ASSERT_TRUE(CreerRessource(GenreDiplome, "D", "Diplome", "", 0, 1, 0));
    const uint32_t d = TableRessource().NumeroCourant();
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "P", "Prof", "", 0, 1, 0));
    const uint32_t p = TableRessource().NumeroCourant();
    ASSERT_TRUE(CreerRessource(GenreSalle, "S", "Salle", "", 0, 1, 0));
    const uint32_t salle = TableRessource().NumeroCourant();
    ASSERT_TRUE(CreerRessource(GenreOption, "", "", "", 0, 1, 0));
    const uint32_t option = TableRessource().NumeroCourant();
    ASSERT_TRUE(CreerRessource(GenreSalle, "S2", "Salle 2", "", 0, 1, 0));
    const uint32_t salle2 = TableRessource().NumeroCourant();
    struct Cas {
        const char* quoi;
        uint32_t ressource;
        const char* identifiant;
        bool resultat;
    };
    // The order of the rows matters. The first room takes "X1" successfully, which is why the
    // second room is then refused. The last row clears the TD's identifier and must stay last, or
    // the refusals that depend on that holder would turn into successes. Giving the TD the
    // identifier it already has is refused as well.
    const std::vector<Cas> cas = {
        {"a diploma, held by a TD", d, "X1", false},
        {"a diploma, case aside", d, "x1", false},
        {"a teacher: another space", p, "X1", true},
        {"a room: another space", salle, "X1", true},
        {"a second room", salle2, "X1", false},
        {"an option, held by a TD", option, "X1", false},
        {"the TD itself", tdX, "X1", false},
        {"a free identifier", d, "D-7", true},
        {"an empty identifier is never held", tdX, "", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        ASSERT_TRUE(TableRessource().AllerA(c.ressource));
        const uint32_t avant = TableRessource().NumeroCourant();
        EXPECT_EQ(ModifierIdentifiantRessource(c.identifiant), c.resultat);
        // Looking for another holder goes through the same table, so the operation has to put the
        // position back, on refusal as on success.
        EXPECT_EQ(TableRessource().NumeroCourant(), avant) << "the current resource is kept";
    }
}

// Follows a teacher from creation to deletion: what is copied from the placeholder of its kind,
// which records come with it, and which ones go when it is deleted.
TEST_F(OperationsRessourceTest, ExclusiveCreationCopiesThePlaceholdersUnavailabilitiesAndDeletionCascades)
{
    TServicesFactices s(true);
    CreerRessourcesParDefaut();
    const uint32_t videProf = RessourceVideDuGenre(GenreProfesseur);
    ASSERT_NE(videProf, 0u);
    // Two unavailabilities of the teachers' placeholder.
    for (int32_t premiere : {2, 10}) {
        // Initialise first, then fill the buffer. The two records cover places 2-3 and 10-11 and
        // belong to the placeholder, so the teacher created later has something to inherit.
        TableIndisponibilite().Initialiser();
        TypeIndisponibilite& i = IndisponibiliteCourant();
        i.Genre = GenreIndisponibilite;
        i.Ressource = videProf;
        i.PremierePlace = premiere;
        i.DernierePlace = premiere + 1;
        ASSERT_TRUE(XiInserer(TableIndisponibilite().Handle()));
    }
    EXPECT_EQ(TableIndisponibilite().Nombre(), 2u) << "placeholders copy nothing";

    s.Marques.clear();
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "DUR", "DURAND", "", 0, 1, 0));
    const uint32_t p = TableRessource().NumeroCourant();
    EXPECT_EQ(RessourceCourant().Nom.Texte(), "DURAND") << "the new resource ends current";
    // The loop below reads records 1 to 4, so the count has to be certain before it starts: two of
    // the placeholder and two copies.
    ASSERT_EQ(TableIndisponibilite().Nombre(), 4u);
    std::vector<int32_t> copiees;
    for (uint32_t n = 1; n <= 4; ++n) {
        ASSERT_TRUE(TableIndisponibilite().AllerA(n));
        if (IndisponibiliteCourant().Ressource == p)
            copiees.push_back(IndisponibiliteCourant().PremierePlace);
    }
    // Compared without sorting, so the copies must also come in the order of the originals.
    EXPECT_EQ(copiees, (std::vector<int32_t>{2, 10}));
    EXPECT_TRUE(SelectionnerQuotiteProfesseur(p)) << "a teacher gets his quota record";
    // One quota record in all: the placeholder teacher has none of its own.
    EXPECT_EQ(TableQuotite().Nombre(), 1u);
    // 1 resource + 2 unavailabilities + 1 quota + 1 marker relation = 5 marks.
    EXPECT_EQ(s.Marques.size(), 5u) << "the resource, its two unavailabilities, its quota and its marker relation";
    EXPECT_EQ(TableRessource().NumeroCourant(), p);

    // A family relation of the teacher.
    Inserer(SlotFamille, 0, [](uint8_t* r) { reinterpret_cast<TypeFamille*>(r)->Genre = 1; });
    Inserer(SlotSousFamille, 0, [](uint8_t* r) { reinterpret_cast<TypeSousFamille*>(r)->Famille = 1; });
    // The relation points to family 1 and subfamily 1 by record number, so those two records are
    // inserted before it. Element holds the teacher's record number, which is what ties the
    // relation to the deletion below.
    Inserer(SlotRelationFamille, 0, [p](uint8_t* r) {
        auto* f = reinterpret_cast<TypeRelationFamille*>(r);
        f->SousFamille = 1;
        f->Famille = 1;
        f->Element = p;
    });
    ASSERT_EQ(TableRelationFamille().Nombre(), 1u);
    // A subject he teaches.
    Inserer(SlotRelationRessourceMatiere, 0, [p](uint8_t* r) {
        auto* m = reinterpret_cast<TypeRelationRessourceMatiere*>(r);
        m->Genre = GenreProfesseur;
        m->Ressource = p;
        m->Matiere = 1;
    });
    ASSERT_EQ(TableRelationRessourceMatiere().Nombre(), 1u);

    // The placeholder is never deleted.
    ASSERT_TRUE(TableRessource().AllerA(videProf));
    // Deletion returns false whether it is refused or done, so the check that the resource still
    // exists is the one that proves the refusal.
    EXPECT_FALSE(SupprimerRessource());
    EXPECT_TRUE(RessourceExiste(videProf));

    s.Requetes.clear();
    ASSERT_TRUE(TableRessource().AllerA(p));
    EXPECT_FALSE(SupprimerRessource()) << "always false";
    EXPECT_FALSE(RessourceExiste(p));
    EXPECT_EQ(TableRessource().NumeroCourant(), 0u);
    // The two that remain are the placeholder's own; the deletion must reach the copies alone.
    EXPECT_EQ(TableIndisponibilite().Nombre(), 2u) << "its unavailabilities go";
    EXPECT_EQ(TableRelationFamille().Nombre(), 0u) << "its family relations go";
    EXPECT_EQ(TableQuotite().Nombre(), 0u) << "its quota goes";
    EXPECT_EQ(TableRelationRessourceMatiere().Nombre(), 0u) << "its subjects go";
    EXPECT_TRUE(s.Requetes.empty()) << "nothing goes to the server in exclusive mode, its room protections included";

    // By record number, the previous current resource restored.
    ASSERT_TRUE(CreerRessource(GenreSalle, "S1", "Salle 1", "", 0, 1, 0));
    const uint32_t sa = TableRessource().NumeroCourant();
    // The current resource is deliberately another one than the room to delete, so that its
    // restoration can be seen.
    ASSERT_TRUE(TableRessource().AllerA(videProf));
    // Unlike SupprimerRessource, this one reports success with true, and it gives false below once
    // the record no longer exists.
    EXPECT_TRUE(SupprimerRessourceNumero(sa));
    EXPECT_FALSE(RessourceExiste(sa));
    EXPECT_EQ(TableRessource().NumeroCourant(), videProf);
    EXPECT_FALSE(SupprimerRessourceNumero(sa));
}

// In client mode the result is false both when the request leaves and when the right is missing,
// so the number of requests is what separates the two cases.
TEST_F(OperationsRessourceTest, ClientModeDeletionSendsTheIdentifierAndTouchesNothing)
{
    Quatre();
    TServicesFactices s;
    ASSERT_TRUE(TableRessource().AllerA(salle));
    EXPECT_FALSE(SupprimerRessource());
    ASSERT_EQ(s.Requetes.size(), 1u);
    VerifierRequete(s, CM_SUPPRIMER_RESSOURCE, IdSalle, {});
    EXPECT_TRUE(RessourceExiste(salle)) << "the server's order deletes it";
    EXPECT_EQ(TableRessource().NumeroCourant(), 0u) << "no current resource is left to be written over";

    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    // The position has to be set again, since the first deletion left no resource current;
    // otherwise the missing right would not be what is tested.
    ASSERT_TRUE(TableRessource().AllerA(salle));
    EXPECT_FALSE(SupprimerRessource());
    EXPECT_EQ(s.Requetes.size(), 1u) << "no right, nothing sent";
}

// Runs the same operation on a set of two diplomas, first through the server and then in exclusive
// mode, where it writes the records itself and reports its progress.
TEST_F(OperationsRessourceTest, LinksByStudentsTravelAsAnIdentifierBufferAndProgressGoesThroughTheService)
{
    Quatre();
    const uint32_t second = Recue(5600, GenreDiplome, "TS2", "Terminale S2");
    // The set holds record numbers and is used by both blocks, so it is initialised once here and
    // emptied at the end of the test.
    TypeEnsembleTrie e;
    EnsembleInitialiser(e);
    EnsembleAjouter(diplome, e);
    EnsembleAjouter(second, e);
    {
        TServicesFactices s;
        EXPECT_FALSE(ModifierLiensSelonElevesDesRessources(e, 0)) << "management by students off";
        EXPECT_TRUE(s.Requetes.empty());
        GestionParEleves = true;
        // The answer is a count followed by identifiers: one entry, 5600. It leaves out the first
        // diploma, so the set can be seen to shrink.
        s.Reponses.push_back({true, Entier32(1) + Entier32(5600), {}});
        EXPECT_TRUE(ModifierLiensSelonElevesDesRessources(e, 0));
        // The buffer is the value 0 on one byte, the count 2, the identifiers 3360 and 5600, then
        // three zero bytes: 1 + 4 + 4 + 4 + 3 = 16 bytes.
        VerifierRequete(s, CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS, 0,
                        Octets({0}) + Entier32(2) + Entier32(IdDiplome) + Entier32(5600) + Octets({0, 0, 0}));
        // Room for a count and as many identifiers as were sent: 4 + 2 x 4 = 12, though this
        // answer fills 8 of them.
        EXPECT_EQ(s.Requetes.back().TailleReponse, 12u);
        ASSERT_EQ(e.Nombre, 1) << "the answer replaces the set";
        // Entries are numbered from 1, and the identifier 5600 has been turned back into the local
        // record number.
        EXPECT_EQ(e[1], second);
    }
    {
        TServicesFactices s(true);
        qztest::InterfaceEssai ui;
        // The answer in the first block removed this diploma, so it is put back to have two
        // resources to process. Management by students is still on from there.
        EnsembleAjouter(diplome, e);
        TableRessource().AllerA(td);
        EXPECT_TRUE(ModifierLiensSelonElevesDesRessources(e, 0));
        EXPECT_EQ(TableRessource().NumeroCourant(), td) << "the current resource is kept";
        for (uint32_t n : {diplome, second}) {
            TableRessource().AllerA(n);
            // ValeurC takes the value passed to the operation. On a teacher the same field holds
            // the service quota, so its meaning depends on the kind.
            EXPECT_EQ(RessourceCourant().ValeurC, 0);
        }
        EXPECT_EQ(s.Marques.size(), 2u);
        EXPECT_EQ(ui.de("debut").size(), 1u) << "two diplomas: a progress display, never a modal window";
        // One step for each of the two diplomas, between a single start and a single end.
        EXPECT_EQ(ui.de("avance").size(), 2u);
        EXPECT_EQ(ui.de("fin").size(), 1u);
        EXPECT_TRUE(ui.de("message").empty());
        EXPECT_TRUE(ui.de("question").empty());
    }
    EnsembleVider(e);
}

// Tells which of the two counts, entered or computed, is returned for each kind under the two
// global options.
TEST_F(OperationsRessourceTest, TheEffectiveCountFollowsTheKindAndTheCountOptions)
{
    struct Cas {
        uint8_t genre;
        bool parEleves, gestionEffectif;
        int32_t saisi, calcule, attendu;
    };
    // The computed count is 9 throughout, so an expected 9 shows that it was chosen. Teachers and
    // rooms keep the entered count with both options on. With the second option on, a diploma
    // moves to the computed count when the first is on too, and a grouping does so without it.
    // With the second option off, an entered 25 wins, and an entered 0 gives way to the computed
    // 9.
    const Cas cas[] = {
        {GenreProfesseur, true, true, 5, 9, 5},     {GenreSalle, true, true, 30, 9, 30},
        {GenreDiplome, false, true, 25, 9, 25},     {GenreDiplome, true, true, 25, 9, 9},
        {GenreTD, true, false, 25, 9, 25},          {GenreOption, true, false, 0, 9, 9},
        {GenreRegroupement, false, true, 25, 9, 9}, {GenreRegroupement, false, false, 25, 9, 25},
        {GenreRegroupement, false, false, 0, 9, 9},
    };
    // Raised by 560 for each row, because the records stay in the table and each needs its own
    // identifier, name and creation number.
    int32_t id = 560;
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << int(c.genre) << " " << c.parEleves << c.gestionEffectif << " " << c.saisi);
        InitialiserRessource(c.genre, 0);
        RessourceCourant().Identifiant = id;
        RessourceCourant().Nom.Affecter("R" + std::to_string(id));
        RessourceCourant().NumeroCreation = static_cast<uint32_t>(id);
        id += 560;
        RessourceCourant().EffectifSaisi = c.saisi;
        RessourceCourant().EffectifCalcule = c.calcule;
        ASSERT_TRUE(XiInserer(TableRessource().Handle()));
        // The options are read when the count is asked for, so they can be set after the record
        // has been inserted.
        GestionParEleves = c.parEleves;
        GestionEffectif = c.gestionEffectif;
        EXPECT_EQ(EffectifRessource(), c.attendu);
    }
    // TearDown resets GestionParEleves alone, so this second global is put back here.
    GestionEffectif = false;
}
