/*
 * Tests the chain that decides what is shown: preferences for groups and the supervisor, the entry
 * a subject derives from its owner's preference, and the byte a course derives from its subject or
 * its children. Each link reads the one before, so preferences are initialised before subjects are
 * computed, and subjects before courses. The connected user of the shared user base determines the
 * default preferences. The same tables also serve to test the stream parts, the subject table's
 * hooks and the base option that makes everything visible.
 */
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/preferences/SupVisibiliteCours.h"
#include "model/preferences/SupVisibiliteMatiere.h"

#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupMatiere.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/preferences/SupParametresUtilisateur.h"

#include "HarnaisTable.h"
#include "UtilisateursVisibilite.h"
#include "../dataclient/Support.h"

#include "messaging/BaseUtilisateurs.h"
#include "runtime/Octets.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using utilisateursvisibilite::Groupe;

// Users SPR (1), DUP (2) in group 10 "Profs", LEC (4) in group 20 "Vie
// scolaire", MAR (3) in no group, all on server profile 7; DUP connected.
class VisibiliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(utilisateursvisibilite::Peupler("Profs", "Vie scolaire"));
        // Tests switch this shared setting on, so it is put to 0 both here and in TearDown.
        ParametresUtilisateur().SetFiltrageVisibilite(0);
        // Left empty: a test that needs the default preferences calls
        // InitialiserPreferencesVisibilite itself, after choosing the connected user if need be.
        CreerTablePreferencesVisibilite();
        CreerTableVisibilitesMatieres();
        TableMatiere().Declarer(Version(6, 0, 7), SlotMatiere);
        CreerTableMatiere();
    }
    void TearDown() override
    {
        LibererTableMatiere();
        LibererTableVisibilitesMatieres();
        LibererTablePreferencesVisibilite();
        ParametresUtilisateur().SetFiltrageVisibilite(0);
        utilisateursvisibilite::Vider();
    }
    // A subject as the server sends it, with its owner and number; current.
    static uint32_t Matiere(uint32_t numero, const char* proprietaire)
    {
        TypeMatiere& m = MatiereCourant();
        // Clears what the subject inserted before left in the working record.
        m = TypeMatiere{};
        m.Identifiant = static_cast<int32_t>(numero) * TailleReseauMatiere;
        m.Code.Affecter("C" + std::to_string(numero));
        m.Libelle.Affecter("M" + std::to_string(numero));
        m.Proprietaire.Affecter(proprietaire);
        m.Numero = numero;
        EXPECT_TRUE(XiInserer(TableMatiere().Handle()));
        // The record number, not `numero`: a course refers to its subject by this value, while the
        // visibility entry is found by Numero.
        return TableMatiere().NumeroCourant();
    }
    // Every preference as "kind:number=visible".
    static std::vector<std::string> Preferences()
    {
        std::vector<std::string> r;
        TypeHandleXi t = TablePreferencesVisibilite();
        // Index 1 orders by kind, then number, so the groups (0) come before the supervisor's user
        // preference (1) in the expected lists.
        for (bool ok = XiPremier(t, 1); ok && XiStatut() > 0; ok = XiSuivant(t, 1)) {
            const TypePreferenceVisibilite& p = PreferenceVisibiliteCourante();
            r.push_back(std::to_string(p.Genre) + ":" + std::to_string(p.Numero) + "=" + std::to_string(p.Visible));
        }
        return r;
    }
    // Every subject entry as "number=visible".
    static std::vector<std::string> Entrees()
    {
        std::vector<std::string> r;
        TypeHandleXi t = TableVisibilitesMatieres();
        for (bool ok = XiPremier(t, 1); ok && XiStatut() > 0; ok = XiSuivant(t, 1)) {
            // The working record changes with each step of the walk, so its fields are turned into
            // text at once.
            const auto& e = *static_cast<const TypeVisibiliteMatiere*>(XiTravail(t));
            r.push_back(std::to_string(e.Numero) + "=" + std::to_string(e.Visible));
        }
        return r;
    }
    using Textes = std::vector<std::string>;
    // The user base shared with the code under test: changing its connected user or its groups
    // here changes what that code works from.
    TBaseUtilisateurs& b = BaseUtilisateurs();
};

} // namespace

TEST_F(VisibiliteTest, DefaultPreferencesFollowTheConnectedUsersGroup)
{
    struct Cas {
        const char* connecte;
        // Preferences present before the run, as kind, number and visible. Kind 0 is a group and
        // kind 1 a user.
        std::vector<std::tuple<uint8_t, uint32_t, uint8_t>> avant;
        Textes apres;
    } cas[] = {
        // His own group shown, the others hidden, the supervisor shown.
        {"DUP", {}, {"0:10=1", "0:20=0", "1:1=1"}},
        // The supervisor and a user without group see every group.
        {"SPR", {}, {"0:10=1", "0:20=1", "1:1=1"}},
        {"MAR", {}, {"0:10=1", "0:20=1", "1:1=1"}},
        // A hidden preference of his own group is shown again; another
        // group's choice and the supervisor's stay (DUP administers nothing).
        {"DUP", {{0, 10, 0}, {0, 20, 1}, {1, 1, 0}}, {"0:10=1", "0:20=1", "1:1=0"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.connecte);
        CreerTablePreferencesVisibilite();
        for (const auto& [genre, numero, visible] : c.avant)
            ASSERT_TRUE(CreerPreferenceVisibilite(genre, numero, visible));
        // Set before the initialisation, which works out the defaults from the user connected at
        // that moment.
        b.CodeUtilisateurConnecte = c.connecte;
        TServicesFactices s(true);
        InitialiserPreferencesVisibilite();
        EXPECT_EQ(Preferences(), c.apres);
        InitialiserPreferencesVisibilite();
        EXPECT_EQ(Preferences(), c.apres) << "run again, nothing changes";
    }
    // Groups created and deleted later: the unit follows the user base.
    InitialiserSupPreferenceVisibilite();
    b.CodeUtilisateurConnecte = "DUP";
    {
        TServicesFactices s(true);
        InitialiserPreferencesVisibilite();
        // DUP is connected and does not belong to this group, so its preference appears hidden, as
        // 0:30=0, without a new initialisation.
        Groupe(30, "Direction");
        // The deletion acts on the current group, so the group has to be found first. Its
        // preference goes with it.
        ASSERT_TRUE(b.TrouverGroupeParNumero(20));
        ASSERT_TRUE(b.SupprimerGroupeCourant());
        EXPECT_EQ(Preferences(), (Textes{"0:10=1", "0:30=0", "1:1=1"}));
    }
    // Ends what InitialiserSupPreferenceVisibilite began. Were it left on, group 40 would receive
    // a preference in the fresh table below.
    FinaliserSupPreferenceVisibilite();
    CreerTablePreferencesVisibilite();
    Groupe(40, "Vie scolaire 2");
    EXPECT_TRUE(Preferences().empty()) << "the unit finalised follows nothing";
    ASSERT_TRUE(CreerPreferenceVisibilite(0, 10, 1));

    // Made after the one valid creation, so Session counts only the three refused ones: a refusal
    // tells the session nothing.
    TServicesFactices s(true);
    EXPECT_FALSE(CreerPreferenceVisibilite(0, 99, 1)) << "no such group";
    EXPECT_FALSE(CreerPreferenceVisibilite(1, 99, 1)) << "no such user";
    EXPECT_FALSE(CreerPreferenceVisibilite(0, 10, 0)) << "exists";
    EXPECT_EQ(s.Session, 0);
}

TEST_F(VisibiliteTest, ASubjectIsVisibleByItsOwnersPreference)
{
    TServicesFactices s(true);
    InitialiserPreferencesVisibilite(); // groups 10 shown, 20 hidden; SPR shown
    for (const auto& c : utilisateursvisibilite::CasProprietaires) {
        SCOPED_TRACE(c.proprietaire);
        Matiere(c.numero, c.proprietaire);
        const int avant = s.Session;
        // True means that an entry was created, which is also what the session is told; the second
        // call below finds the entry and returns false.
        EXPECT_TRUE(CalculerVisibiliteMatiere());
        EXPECT_EQ(s.Session, avant + 1);
        EXPECT_EQ(VisibiliteMatiereCourante(), c.visible);
        EXPECT_FALSE(CalculerVisibiliteMatiere()) << "computed once";
        // With the filter off even a hidden subject can be displayed; with it on, the entry
        // decides. It goes back to 0 after the checks, so the next owner starts from the same
        // state.
        ParametresUtilisateur().SetFiltrageVisibilite(0);
        EXPECT_TRUE(MatiereAffichable());
        ParametresUtilisateur().SetFiltrageVisibilite(1);
        EXPECT_EQ(MatiereAffichable(), c.visible == 1);
        ParametresUtilisateur().SetFiltrageVisibilite(0);
    }
    // The whole table again changes nothing; a subject without entry gets one.
    TableMatiere().AllerA(2);
    // Removes the entry of the current subject, which then reads as 0 like a hidden one. The full
    // pass has only this entry to create, and it starts with the position on another subject.
    SupprimerVisibiliteMatiere();
    EXPECT_EQ(VisibiliteMatiereCourante(), 0);
    TableMatiere().AllerA(5);
    CalculerVisibilitesMatieres();
    EXPECT_EQ(TableMatiere().NumeroCourant(), 5u) << "the subject position is kept";
    EXPECT_EQ(Entrees(), (Textes{"1=1", "2=1", "3=1", "4=1", "5=0", "6=0"}));
}

// The subject table's hooks: a subject the server creates gets its entry, a
// subject it deletes loses it, and the same for local changes signalled.
TEST_F(VisibiliteTest, TheSubjectEntryComesAndGoesWithTheSubject)
{
    TServicesFactices s(true);
    InitialiserPreferencesVisibilite();
    const TDefinitionTable& d = TableMatiere().Definition();
    // The helper inserts straight into the table without running the hooks, so no entry exists
    // until one of them is called by hand.
    Matiere(4, "LEC");
    // The last argument tells the operation: 0 for a creation, 1 for a modification, 2 for a
    // deletion. Only a creation makes an entry, and only a deletion removes it.
    d.ApresModification(nullptr, &MatiereCourant(), 1);
    EXPECT_TRUE(Entrees().empty()) << "a modification computes nothing";
    d.ApresModification(nullptr, &MatiereCourant(), 0);
    EXPECT_EQ(Entrees(), Textes{"4=0"});
    d.AvantModification(nullptr, &MatiereCourant(), 1);
    EXPECT_EQ(Entrees(), Textes{"4=0"});
    // The entry is removed by the hook that comes before the deletion, while the subject and its
    // number can still be read.
    d.AvantModification(nullptr, &MatiereCourant(), 2);
    EXPECT_TRUE(Entrees().empty());
    Matiere(7, "DUP");
    // This hook receives the operation and the slot but no record, so it works on the current
    // subject, here number 7, which the helper has just inserted.
    d.ModificationSignalee(0, SlotMatiere);
    EXPECT_EQ(Entrees(), Textes{"7=1"});
    d.ModificationSignalee(2, SlotMatiere);
    EXPECT_TRUE(Entrees().empty());
}

TEST_F(VisibiliteTest, StreamPartsKeepWhatStillExists)
{
    TServicesFactices s(true);
    InitialiserPreferencesVisibilite();
    Matiere(4, "LEC");
    CalculerVisibiliteMatiere();
    Matiere(7, "DUP");
    CalculerVisibiliteMatiere();

    MemoryStream flux;
    ASSERT_TRUE(EcrirePreferencesVisibilite(flux));
    ASSERT_TRUE(EcrireVisibilitesMatieres(flux));
    // The preferences come first: count 3, record size 12, then kind, number and visible byte on
    // four bytes each, which makes 8 + 36 = 44 bytes. The subjects follow with count 2 and size 8,
    // 8 + 16 = 24 bytes, so 68 in all.
    const std::vector<uint8_t> attendu = Entier32(3) + Entier32(12) + Octets({0, 0, 0, 0}) + Entier32(10) +
                                         Octets({1, 0, 0, 0}) + Octets({0, 0, 0, 0}) + Entier32(20) +
                                         Octets({0, 0, 0, 0}) + Octets({1, 0, 0, 0}) + Entier32(1) +
                                         Octets({1, 0, 0, 0}) + Entier32(2) + Entier32(8) + Entier32(4) +
                                         Octets({0, 0, 0, 0}) + Entier32(7) + Octets({1, 0, 0, 0});
    EXPECT_EQ(flux.Bytes(), attendu);

    // Read back after group 20 and subject 7 went: their records are dropped.
    CreerTablePreferencesVisibilite();
    // Both tables are made anew, so that what they hold at the end can only come from the stream.
    CreerTableVisibilitesMatieres();
    ASSERT_TRUE(b.TrouverGroupeParNumero(20));
    ASSERT_TRUE(b.SupprimerGroupeCourant());
    // Record 2 is subject 7, the second one inserted.
    ASSERT_TRUE(TableMatiere().AllerA(2));
    XiSupprimer(TableMatiere().Handle());
    flux.SetPosition(0);
    // The parts are read in the order they were written: a part carries no name and starts where
    // the one before it ends.
    EXPECT_TRUE(LirePreferencesVisibilite(flux, 0, Version(6, 0, 7)));
    EXPECT_TRUE(LireVisibilitesMatieres(flux, 0, Version(6, 0, 7)));
    // A dropped record is still consumed. Stopping early on group 20 would make the subject part
    // start at the wrong byte.
    EXPECT_EQ(flux.Position(), flux.Size());
    EXPECT_EQ(Preferences(), (Textes{"0:10=1", "1:1=1"}));
    EXPECT_EQ(Entrees(), Textes{"4=0"});
}

TEST_F(VisibiliteTest, AStreamPartOfAnotherSizeOrCutShortIsSkipped)
{
    const std::vector<uint8_t> suite = Entier32(0x5A5A5A5A);
    // One complete entry of 8 bytes: subject 4, visible, three zero bytes.
    const std::vector<uint8_t> entree4 = Entier32(4) + Octets({1, 0, 0, 0});
    Matiere(4, "LEC");
    // The older form has no header, so the caller's 1 is its count. The part cut short announces 2
    // * 8 = 16 bytes but holds 10: the first entry is kept, the second is lost and the result is
    // false. Records of 12 bytes yield no entry at all.
    struct Cas {
        const char* quoi;
        TypeVersion version;
        int32_t nombre;
        std::vector<uint8_t> partie;
        bool lu;
        Textes entrees;
    } cas[] = {
        {"current", Version(6, 0, 7), 0, Entier32(1) + Entier32(8) + entree4, true, {"4=1"}},
        {"before 3.1.14, the caller's count", Version(3, 1, 13), 1, entree4, true, {"4=1"}},
        {"records of 12 bytes", Version(6, 0, 7), 0, Entier32(1) + Entier32(12) + entree4 + Entier32(0), false, {}},
        {"cut short", Version(6, 0, 7), 0, Entier32(2) + Entier32(8) + entree4 + Octets({4, 0}), false, {"4=1"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        CreerTableVisibilitesMatieres();
        MemoryStream flux;
        std::vector<uint8_t> octets = c.partie;
        // This case gets no marker, because its bytes would be taken for the continuation of the
        // second record.
        const bool coupe = std::string(c.quoi) == "cut short";
        if (!coupe)
            octets = octets + suite;
        flux.Write(octets.data(), static_cast<int64_t>(octets.size()));
        flux.SetPosition(0);
        EXPECT_EQ(LireVisibilitesMatieres(flux, c.nombre, c.version), c.lu);
        EXPECT_EQ(Entrees(), c.entrees);
        if (!coupe) {
            uint8_t lu[4] = {};
            ASSERT_EQ(flux.Read(lu, 4), 4) << "what follows the part is still read";
            EXPECT_EQ(LireI32(lu), 0x5A5A5A5A);
        } else {
            // The stream holds only 8 + 10 = 18 bytes, yet the position ends at 24: it follows
            // from the header's count and size, not from what could be read.
            EXPECT_EQ(flux.Position(), 8 + 16) << "moved past the records the header announced";
        }
    }
}

// A course is visible by its subject; a parent and its children share one
// value, true when one child is visible.
TEST_F(VisibiliteTest, ParentAndChildrenShareTheVisibilityOfTheirChildren)
{
    TServicesFactices s(true);
    InitialiserPreferencesVisibilite();
    // Shown through DUP's group 10; the next one is hidden through LEC's group 20.
    const uint32_t vue = Matiere(1, "DUP");
    const uint32_t cachee = Matiere(2, "LEC");
    // Has to come before any course is computed: a subject without entry counts as hidden, and its
    // courses would be too.
    CalculerVisibilitesMatieres();
    // With the filter off both subjects could be displayed, and no course would come out hidden.
    ParametresUtilisateur().SetFiltrageVisibilite(1);
    CreerTableCours();
    CreerTableRelationParente();
    // (kind, subject, visible byte before)
    const std::tuple<uint8_t, uint32_t, uint8_t> cours[] = {
        {0, cachee, 0}, // 1 parent of 2 and 3
        {1, vue, 0},    // 2
        {1, cachee, 0}, // 3
        {2, cachee, 1}, // 4 independent
        {2, vue, 0},    // 5 independent
        {1, vue, 0},    // 6 a child without parent
        {0, vue, 1},    // 7 parent of 8
        {1, cachee, 1}, // 8
    };
    // Inserted into a new table, the courses take record numbers 1 to 8 in this order; the
    // relations and the cases below depend on it.
    for (const auto& [genre, matiere, visible] : cours) {
        TypeCours& c = CoursCourant();
        c = TypeCours{};
        c.GenreCours = genre;
        c.Matiere = matiere;
        c.Visible = visible;
        ASSERT_TRUE(XiInserer(TableCours().Handle()));
    }
    // The pairs are course record numbers, parent first: course 1 has children 2 and 3, course 7
    // has child 8, and course 6 is left without a parent on purpose.
    for (auto [parent, fils] : {std::pair{1u, 2u}, {1u, 3u}, {7u, 8u}}) {
        RelationParenteCourant() = {0, parent, fils};
        ASSERT_TRUE(XiInserer(TableRelationParente().Handle()));
    }
    // The cases share one table, so each row is the previous one with a single course or family
    // changed. The bytes start as 0 0 0 1 0 0 1 1; computing course 3 sets courses 1 to 3, then
    // course 4 falls to 0. Course 6 keeps its 0 although its subject is visible.
    const struct {
        uint32_t courant;
        std::vector<uint8_t> visibles; // of courses 1..8 after
    } cas[] = {
        {3, {1, 1, 1, 1, 0, 0, 1, 1}}, // one visible child: parent and both children
        {4, {1, 1, 1, 0, 0, 0, 1, 1}},
        {5, {1, 1, 1, 0, 1, 0, 1, 1}},
        {6, {1, 1, 1, 0, 1, 0, 1, 1}}, // left alone
        {7, {1, 1, 1, 0, 1, 0, 0, 0}}, // its only child hidden: the parent's own subject does not count
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.courant);
        ASSERT_TRUE(TableCours().AllerA(c.courant));
        CalculerVisibiliteCours();
        EXPECT_EQ(TableCours().NumeroCourant(), c.courant);
        std::vector<uint8_t> visibles;
        for (uint32_t n = 1; n <= 8; ++n) {
            TypeCours lu{};
            ASSERT_TRUE(XiLire(TableCours().Handle(), n, &lu));
            visibles.push_back(lu.Visible);
        }
        EXPECT_EQ(visibles, c.visibles);
    }
    // Released here because the fixture does not create these two tables and its TearDown does not
    // release them.
    LibererTableRelationParente();
    LibererTableCours();
}

namespace {
// A bare environment without users or preferences: the calls tested here have to do without them.
class VisibiliteToutVisibleTest : public nbtest::Environnement {};
} // namespace

// With the base option that makes everything visible (a base whose option
// byte has bit value 1), no entry is ever created.
TEST_F(VisibiliteToutVisibleTest, NoEntryWhenTheBaseMakesEverythingVisible)
{
    // Put back to true as the last step, since the setting outlasts this test.
    ParametresBase().SetEnApplication(false);
    {
        // The base takes effect for as long as it lives: ToutEstVisible() receives no argument,
        // yet it is true inside this block and false just after it.
        TSupNetBase base(1);
        ASSERT_EQ(base.MasqueOptions() & 1, 1);
        ASSERT_TRUE(ToutEstVisible());
        CreerTableVisibilitesMatieres();
        TableMatiere().Declarer(Version(6, 0, 7), SlotMatiere);
        CreerTableMatiere();
        TypeMatiere& m = MatiereCourant();
        m = TypeMatiere{};
        m.Numero = 3;
        ASSERT_TRUE(XiInserer(TableMatiere().Handle()));
        TServicesFactices s(true);
        // Returns true without creating anything, so under this option a true result does not mean
        // that an entry exists. Session stays at 0 for the same reason.
        EXPECT_TRUE(CalculerVisibiliteMatiere());
        CalculerVisibilitesMatieres();
        EXPECT_EQ(XiNombre(TableVisibilitesMatieres()), 0u);
        EXPECT_EQ(s.Session, 0);
        LibererTableMatiere();
        LibererTableVisibilitesMatieres();
    }
    EXPECT_FALSE(ToutEstVisible()) << "no base";
    {
        // The application's base: option byte 0.
        TSupNetBase base;
        // The presence of a base is not enough: with a mask of 0, bit value 1 is clear and
        // visibility stays subject to the usual rules.
        EXPECT_EQ(base.MasqueOptions(), 0);
        EXPECT_FALSE(ToutEstVisible());
    }
    ParametresBase().SetEnApplication(true);
}
