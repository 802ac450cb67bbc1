/*
 * Verifies how a user's rights are found and limited, and how they convert between a record of
 * fields and a set of bits. The path goes from the connected code to the user, then through an
 * assignment on the current server profile to a group, whose stored set is upgraded if needed and
 * cut to the limit of the group's kind. A user for whom this path breaks gets the restricted
 * rights, except the supervisor. All fixture tests share the global user base, so it is emptied
 * before and after each one.
 */
#include "model/settings/SupDroits.h"

#include "messaging/BaseUtilisateurs.h"

#include <gtest/gtest.h>

namespace {

TypeEnsembleDroits Bits(std::initializer_list<int> bits)
{
    TypeEnsembleDroits e;
    for (int b : bits)
        e.Inclure(b);
    return e;
}

class DroitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.Vider();
        // The current profile is global state like the base. Assignments count for this profile
        // only, hence the same 7 in the profile and the assignment below, and the reset to 0 in
        // TearDown.
        DefinirProfilServeurCourant(7);
        Utilisateur(1, "SPR");
        Utilisateur(2, "ABC");
        Utilisateur(3, "NOA"); // not assigned to profile 7
        TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        p.DefinirNumero(7);
        p.DefinirNom("DEMO");
        ASSERT_TRUE(b.InsererProfilServeur(p));
    }
    void TearDown() override
    {
        b.Vider();
        DefinirProfilServeurCourant(0);
    }
    void Utilisateur(uint32_t n, const std::string& code)
    {
        TypeUtilisateur u;
        u.Numero = n;
        u.Code = code;
        u.Nom = code;
        u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
        ASSERT_TRUE(b.InsererUtilisateur(u));
    }
    // Group `numero` of `type` holding `droits`, and ABC assigned to it on profile 7.
    void GroupeDeABC(uint8_t type, const TypeEnsembleDroits& droits)
    {
        TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
        g.Numero = 20;
        g.Nom = "Groupe";
        g.Type = type;
        g.Droits = droits.Octets;
        ASSERT_TRUE(b.InsererGroupe(g));
        // The assignment joins the three by number: profile 7, group 20 just inserted, and user 2,
        // which is ABC in SetUp.
        TypeAffectation a;
        a.Numero = 30;
        a.Profil = 7;
        a.Groupe = 20;
        a.Utilisateur = 2;
        ASSERT_TRUE(b.InsererAffectation(a));
    }
    static bool AucunDroitDEcriture(const TypeDroits& d)
    {
        // These fields are reached by index, so reordering the fields of TypeDroits changes which
        // rights this loop covers. The rights named below are tested in addition.
        for (int i = 12; i <= 32; ++i)
            if (d.Champ(i))
                return false;
        return d.CreerCursus == 0 && d.SupprimerCursus == 0 && d.ModifierCursus == 0 &&
               d.ActivationServiceWeb == 0;
    }
    TBaseUtilisateurs& b = BaseUtilisateurs();
};

} // namespace

TEST(DroitsEnsembles, RecordAndSetRoundTripInTheCurrentFormat)
{
    TypeDroits d;
    d.CreerMatiere = 1;
    d.ConsultationOccProfs = 1;
    d.DroitsFormatActuel = 1;
    const TypeEnsembleDroits e = DroitsVersEnsemble(d);
    // CreerMatiere gives bit 6, ConsultationOccProfs bit 102 and DroitsFormatActuel bit 54. Bit 54
    // marks the current format: without it the set would be upgraded on reading and the round trip
    // would not be exact.
    EXPECT_EQ(e, Bits({6, 102, 54}));
    EXPECT_EQ(EnsembleVersDroits(e), d);
    // Every field maps to its own bit.
    for (int i = 0; i < TypeDroits::Nombre; ++i)
        for (int j = i + 1; j < TypeDroits::Nombre; ++j)
            ASSERT_NE(BitsDroits[i], BitsDroits[j]);
}

TEST(DroitsEnsembles, FormerFormatSetsAreUpgraded)
{
    // Saving a record with every field false gives the empty set, which reads
    // back as a former-format set.
    EXPECT_EQ(DroitsVersEnsemble(TypeDroits{}), TypeEnsembleDroits{});
    struct Cas {
        std::initializer_list<int> bits;
        bool creerCours, placement;
    } cas[] = {{{}, false, false}, {{2}, true, false}, {{1}, false, true}, {{1, 2}, true, true}};
    // Without bit 54, bit 2 expands to creating and deleting courses and bit 1 to automatic
    // placement and room distribution. The other rights checked are granted even to the empty set,
    // save the web service, which stays off.
    for (const auto& c : cas) {
        const TypeDroits d = EnsembleVersDroits(Bits(c.bits));
        EXPECT_EQ(d.CreerCours, c.creerCours);
        EXPECT_EQ(d.SupprimerCours, c.creerCours);
        EXPECT_EQ(d.ModifierCours, 1);
        EXPECT_EQ(d.PlacementAutomatique, c.placement);
        EXPECT_EQ(d.RepartirSalles, c.placement);
        EXPECT_EQ(d.CreerMatiere, 1);
        EXPECT_EQ(d.ModifierSalle, 1);
        EXPECT_EQ(d.CreerCursus, 1);
        EXPECT_EQ(d.VisualisationReservationSalle, 1);
        EXPECT_EQ(d.DroitsFormatActuel, 1);
        EXPECT_EQ(d.ActivationServiceWeb, 0);
    }
    // A current-format set is taken as it is.
    const TypeDroits d = EnsembleVersDroits(Bits({54, 2}));
    // With bit 54 present, bit 2 sets only its own field and is no longer expanded into
    // CreerCours.
    EXPECT_EQ(d.CreationSuppressionCours, 1);
    EXPECT_EQ(d.CreerCours, 0);
    EXPECT_EQ(d.ModifierCours, 0);
}

TEST_F(DroitsTest, NoConnectedCodeUnknownCodeOrNoAssignmentGiveRestrictedRights)
{
    const TypeDroits restreints = EnsembleVersDroits(DroitsRestreints());
    // ABC's group holds all rights, yet none of the codes below gains from it: NOA is a known user
    // but has no assignment.
    GroupeDeABC(TG_Modification, TousLesDroits());
    for (const char* code : {"", "ZZZ", "NOA"}) {
        SCOPED_TRACE(code);
        b.CodeUtilisateurConnecte = code;
        const TypeDroits d = DroitsUtilisateurCourant();
        EXPECT_EQ(d, restreints);
        EXPECT_TRUE(AucunDroitDEcriture(d));
        EXPECT_EQ(d.ConsultationProfs, 1);
        EXPECT_EQ(d.ServicesSalles, 1);
        EXPECT_FALSE(DroitCreerMatiere());
        EXPECT_FALSE(DroitSupprimerCours());
        EXPECT_FALSE(DroitModifierCursus());
    }
}

TEST_F(DroitsTest, AssignedUserGetsItsGroupRightsWithinTheLimitOfItsKind)
{
    // This set is wider than TousLesDroits: it also has the consultation bits 100 to 103, which
    // the limit for this kind of group removes on reading.
    TypeEnsembleDroits tout = EnsembleCompletDroits();
    GroupeDeABC(TG_Modification, tout);
    b.CodeUtilisateurConnecte = "ABC";
    TypeDroits d = DroitsUtilisateurCourant();
    EXPECT_EQ(DroitsVersEnsemble(d), TousLesDroits()); // consultation bits 100-103 cut
    EXPECT_TRUE(DroitCreerMatiere());
    EXPECT_EQ(d.ConsultationCours, 0);
    // The guards leave the user table's current record where it was.
    ASSERT_TRUE(b.TrouverUtilisateurParCode("SPR"));
    // The guard has to find ABC, the connected user, while SPR is the current record. The next
    // line proves that the position was put back.
    EXPECT_TRUE(DroitModifierSalle());
    EXPECT_EQ(b.Utilisateurs.Courant()->Code, "SPR");
}

TEST_F(DroitsTest, GroupOfKindTwoNeverGrantsMoreThanRestricted)
{
    const TypeEnsembleDroits restreints = DroitsRestreints();
    struct Cas {
        const char* nom;
        TypeEnsembleDroits stocke;
    } cas[] = {
        {"full current set", EnsembleCompletDroits()},
        {"former-format set with bits 1 and 2", Bits({1, 2, 6, 24})},
        {"empty set", TypeEnsembleDroits{}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        b.Vider();
        // The framework runs SetUp once per test, so the loop calls it again: each case needs a
        // base where group 20 and assignment 30 do not exist yet.
        SetUp();
        GroupeDeABC(TG_Consultation, c.stocke);
        b.CodeUtilisateurConnecte = "ABC";
        const TypeEnsembleDroits obtenu = DroitsVersEnsemble(DroitsUtilisateurCourant());
        // The product is the intersection, so this equality holds only for a subset. An extra bit
        // such as 6 would be lost in the product and fail the check.
        EXPECT_EQ(obtenu * restreints, obtenu) << "more than DroitsRestreints";
        EXPECT_TRUE(AucunDroitDEcriture(DroitsUtilisateurCourant()));
    }
}

TEST_F(DroitsTest, SupervisorTakesTheGroupWithAnEmptyNameElseAllRights)
{
    b.CodeUtilisateurConnecte = "SPR";
    EXPECT_EQ(DroitsVersEnsemble(DroitsUtilisateurCourant()), TousLesDroits());
    TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
    g.Numero = 40;
    g.Nom = "";
    g.Type = TG_Administration;
    g.Droits = Bits({6, 54}).Octets;
    ASSERT_TRUE(b.InsererGroupe(g));
    // No assignment links SPR to group 40: inserting the group is enough to change the result from
    // all rights to bits 6 and 54.
    EXPECT_EQ(DroitsVersEnsemble(DroitsUtilisateurCourant()), Bits({6, 54}));
}

TEST_F(DroitsTest, WebServiceRightIsReadForTheUserMadeCurrent)
{
    TypeEnsembleDroits e = Bits({28, 54});
    GroupeDeABC(TG_Modification, e);
    b.CodeUtilisateurConnecte = "NOA";
    ASSERT_TRUE(b.TrouverUtilisateurParCode("ABC"));
    // This right follows the user table's current record, not the connected code: NOA is connected
    // in both checks, and only moving the record changes the answer.
    EXPECT_TRUE(DroitActivationServiceWeb());
    ASSERT_TRUE(b.TrouverUtilisateurParCode("NOA"));
    EXPECT_FALSE(DroitActivationServiceWeb()) << "not assigned to the profile";
}

namespace {
// Kept at file scope so that the plain function below, which has no captures, can hand the group
// it receives to the test.
TypeGroupeUtilisateurs groupeEnvoye;
bool EnvoiAccepte(const TypeGroupeUtilisateurs& g)
{
    groupeEnvoye = g;
    return true;
}
} // namespace

TEST_F(DroitsTest, SavingAProfilesRightsSendsTheGroup)
{
    TypeDroits d;
    d.CreerEleve = 1;
    d.DroitsFormatActuel = 1;
    EXPECT_FALSE(EnregistrerDroitsProfil(d)) << "no group current";
    GroupeDeABC(TG_Modification, TypeEnsembleDroits{});
    ASSERT_TRUE(b.TrouverGroupeParNumero(20));
    EXPECT_FALSE(EnregistrerDroitsProfil(d)) << "nothing to send with";
    // The save needs a current group and a send function, and the two refusals above each lack
    // one. The hook outlives the test, so it is reset to null at the end.
    DefinirEnvoiGroupe(EnvoiAccepte);
    EXPECT_TRUE(EnregistrerDroitsProfil(d));
    EXPECT_EQ(groupeEnvoye.Numero, 20u);
    // CreerEleve is bit 18 and the format mark bit 54. Once the send is accepted, the current
    // group also reads back with the new rights.
    EXPECT_EQ(groupeEnvoye.Droits, Bits({18, 54}).Octets);
    EXPECT_EQ(DroitsGroupeCourant(), d);
    DefinirEnvoiGroupe(nullptr);
}
