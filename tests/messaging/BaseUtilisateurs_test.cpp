/*
 * Checks the shared user base (password rules, profile assignments, change notices, refresh) and
 * the byte forms in which user and group records travel. The base is a single object reached
 * through BaseUtilisateurs(), so the fixture refills it before each test and empties it
 * afterwards. Lookups such as TrouverUtilisateurParCode also set a current record, and the profile
 * questions and SupprimerGroupeCourant act on that record, so a lookup has to come first. The
 * coding tests build their own records and leave the seeded ones alone.
 */
#include "messaging/BaseUtilisateurs.h"
#include "messaging/ParametresClientServeur.h"

#include <gtest/gtest.h>

namespace {

// Derives the other texts from the code, so "ABC" gives "ABCnom" and "Affichage ABC"; the
// round-trip test compares against those literals.
TypeUtilisateur utilisateur(std::uint32_t n, const std::string& code, const std::string& mdp, bool admin = false)
{
    TypeUtilisateur u;
    u.Numero = n;
    u.Code = code;
    u.Nom = code + "nom";
    u.Affichage = "Affichage " + code;
    // An empty mdp passes through MotDePasseStocke too, which makes NOP the account without a
    // password that the password table relies on.
    u.MotDePasse.AffecterEnClair(MotDePasseStocke(mdp));
    u.AutoriseAdministrer = admin;
    return u;
}

class BaseUtilisateursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The base outlives each test, so records left by an earlier one must go before the same
        // numbers are inserted again.
        b.Vider();
        ASSERT_TRUE(b.InsererUtilisateur(utilisateur(1, "SPR", "")));
        ASSERT_TRUE(b.InsererUtilisateur(utilisateur(2, "ABC", "Secret")));
        ASSERT_TRUE(b.InsererUtilisateur(utilisateur(3, "NOP", "")));
        ASSERT_TRUE(b.InsererUtilisateur(utilisateur(4, "INV", "x")));
        TypeGroupeUtilisateurs admin = TBaseUtilisateurs::PreparerNouveauGroupe();
        admin.Numero = 10;
        admin.Nom = "Admins";
        admin.Type = TG_Administration;
        ASSERT_TRUE(b.InsererGroupe(admin));
        // Type stays as PreparerNouveauGroupe set it; the assignment test expects such a group to
        // give 1 from TypeGroupeSurProfil.
        TypeGroupeUtilisateurs modif = TBaseUtilisateurs::PreparerNouveauGroupe();
        modif.Numero = 11;
        modif.Nom = "Saisie";
        ASSERT_TRUE(b.InsererGroupe(modif));
        TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        p.DefinirNumero(7);
        p.DefinirNom("DEMO");
        p.DefinirPort("49300");
        ASSERT_TRUE(b.InsererProfilServeur(p));
    }
    void TearDown() override { b.Vider(); }
    TBaseUtilisateurs& b = BaseUtilisateurs();
};

} // namespace

TEST_F(BaseUtilisateursTest, PasswordCheckTable)
{
    // The last column is the result code: 0 accepted, 1 unknown user code, 2 wrong password. It is
    // checked apart from the returned bool.
    struct Cas {
        const char* code;
        const char* mdp;
        bool accepter;
        bool ok;
        int resultat;
    } cas[] = {
        {"ZZZ", "Secret", true, false, 1}, // unknown code
        {"ABC", "Secret", false, true, 0},
        {"ABC", "secret", false, true, 0}, // case ignored
        {"abc", "SECRET", false, true, 0}, // code case ignored too
        {"ABC", "wrong", false, false, 2},
        {"ABC", "", true, false, 2},       // a real password is never skipped
        {"NOP", "anything", true, true, 0}, // no-password user, accepter
        {"NOP", "anything", false, false, 2},
        {"NOP", "", false, true, 0},
    };
    for (const auto& c : cas) {
        // Starts at -1, which no row expects, so a call that forgot to write its result would fail
        // even on an accepted password.
        int r = -1;
        EXPECT_EQ(b.VerifierMotDePasse(c.code, c.mdp, r, c.accepter), c.ok) << c.code << "/" << c.mdp;
        EXPECT_EQ(r, c.resultat) << c.code << "/" << c.mdp;
    }
    // The pass phrase given explicitly counts as an empty password.
    int r = -1;
    EXPECT_TRUE(b.VerifierMotDePasse("NOP", ParametresClientServeur::PhraseSansMotDePasse(), r, false));
    EXPECT_TRUE(TBaseUtilisateurs::EstMotDePasseVide(TMotDePasse(MotDePasseStocke(""))));
    EXPECT_FALSE(TBaseUtilisateurs::EstMotDePasseVide(TMotDePasse("x")));
}

TEST_F(BaseUtilisateursTest, AssignmentsRespectAdministrationRights)
{
    TypeAffectation a;
    a.Numero = 100;
    a.Profil = 7;
    a.Groupe = 10; // administration
    a.Utilisateur = 2;
    EXPECT_FALSE(b.InsererAffectation(a)) << "user not allowed to administer";
    // Reuses number 100 from the refused attempt, so this also shows that a refusal leaves nothing
    // behind in the base.
    a.Groupe = 11;
    EXPECT_TRUE(b.InsererAffectation(a));
    // A fresh number with the same profile 7 and user 2: only the pair can cause the refusal.
    a.Numero = 101;
    EXPECT_FALSE(b.InsererAffectation(a)) << "(profile, user) is unique";
    a.Numero = 102;
    a.Groupe = 99;
    // Moves away from the pair (7, 2) already taken, so the uniqueness rule cannot be what refuses
    // this one.
    a.Profil = 8;
    EXPECT_FALSE(b.InsererAffectation(a)) << "unknown group";

    // Makes ABC the current user; the four questions below carry no user argument and answer for
    // it.
    ASSERT_TRUE(b.TrouverUtilisateurParCode("ABC"));
    EXPECT_TRUE(b.EstAffecteAuProfil(7));
    EXPECT_FALSE(b.EstAdministrateurDuProfil(7));
    EXPECT_EQ(b.TypeGroupeSurProfil(7), 1);
    // No assignment links ABC to profile 8, and 3 is the answer in that case.
    EXPECT_EQ(b.TypeGroupeSurProfil(8), 3);
    // INV and SPR receive no assignment in this test, so what is expected of them comes from the
    // base's own treatment of these users: INV counts as assigned, SPR as administrator.
    ASSERT_TRUE(b.TrouverUtilisateurParCode("INV"));
    EXPECT_TRUE(b.EstAffecteAuProfil(7));
    EXPECT_FALSE(b.EstAdministrateurDuProfil(7));
    ASSERT_TRUE(b.TrouverUtilisateurParCode("SPR"));
    EXPECT_TRUE(b.EstAdministrateurDuProfil(7));
    EXPECT_EQ(b.TypeGroupeSurProfil(7), 0);
}

TEST_F(BaseUtilisateursTest, CodedUserRecordRoundTrips)
{
    TypeUtilisateur u = utilisateur(2, "ABC", "Secret");
    // Five characters over the 20 that the record keeps; both forms must cut it the same way.
    u.Complement = std::string(25, 'c');
    u.MotDePasseModifiable = true;
    for (bool crypte : {false, true}) {
        const auto o = crypte ? EcrireUtilisateurCrypte(u) : EcrireUtilisateurEnClair(u);
        TypeUtilisateur lu;
        ASSERT_TRUE(crypte ? LireUtilisateurCrypte(o.data(), o.size(), lu) : LireUtilisateurEnClair(o.data(), o.size(), lu));
        EXPECT_EQ(lu.Numero, 2u);
        EXPECT_EQ(lu.Code, "ABC");
        EXPECT_EQ(lu.Nom, "ABCnom");
        EXPECT_EQ(lu.Affichage, "Affichage ABC");
        EXPECT_EQ(lu.MotDePasse.ValeurEnClair(), "Secret");
        EXPECT_TRUE(lu.MotDePasseModifiable);
        EXPECT_EQ(lu.Complement, std::string(20, 'c'));
        // A truncated record is refused.
        EXPECT_FALSE(crypte ? LireUtilisateurCrypte(o.data(), o.size() - 1, lu)
                            : LireUtilisateurEnClair(o.data(), o.size() - 1, lu));
    }
    // Coded form: the code travels as a 36-byte TLogin right after the
    // number and the display text.
    const auto o = EcrireUtilisateurCrypte(u);
    // Bytes 0 to 3 hold the number and 4 to 7 the length of the display text, itself coded on 36
    // bytes. The code's own length therefore starts at 8 + 36 = 44.
    EXPECT_EQ(o[4], 36);
    EXPECT_EQ(o[8 + 36], 36);
}

TEST_F(BaseUtilisateursTest, CodedGroupNeverCarriesRightZero)
{
    TypeGroupeUtilisateurs g;
    g.Numero = 5;
    g.Nom = "G";
    g.Type = 2;
    for (int i = 0; i < 256; ++i)
        g.DefinirDroit(i, true);
    g.Drapeau = true;
    g.Valeur = 900;
    const auto o = EcrireGroupeCrypte(g);
    // Number, name length, coded name, type, one byte per right, flag, value: 307 bytes in all.
    // The rights start at 4 + 40 + 2 = 46, the offset used below.
    ASSERT_EQ(o.size(), 4u + 4u + 36u + 2u + 256u + 1u + 4u);
    EXPECT_EQ(o[4 + 40 + 2], 0) << "byte of right 0";
    EXPECT_EQ(o[4 + 40 + 2 + 1], 1);
    TypeGroupeUtilisateurs lu;
    ASSERT_TRUE(LireGroupeCrypte(o.data(), o.size(), lu));
    // Right 0 was set in g like the others; it is lost on the way because its byte is written as
    // 0.
    EXPECT_FALSE(lu.ADroit(0));
    for (int i = 1; i < 256; ++i)
        EXPECT_TRUE(lu.ADroit(i)) << i;
    EXPECT_EQ(lu.Type, 2);
    EXPECT_EQ(lu.Valeur, 900u);
    EXPECT_TRUE(lu.Drapeau);
    // 100 bytes end inside the table of rights, which runs from 46 to 301.
    EXPECT_FALSE(LireGroupeCrypte(o.data(), 100, lu));

    const auto r = g.VersOctets();
    const auto g2 = TypeGroupeUtilisateurs::DepuisOctets(r.data());
    EXPECT_EQ(g2.Nom, "G");
    EXPECT_EQ(r[37], 2);
    // Fixed offsets of the uncoded form: the type at 37 and the value from 72, low byte first, 900
    // being 0x0384.
    EXPECT_EQ(r[72], 0x84);
    EXPECT_EQ(r[73], 0x03);
}

TEST_F(BaseUtilisateursTest, SubscribersInOrderAndUnsubscribeFirstOnly)
{
    std::vector<int> appels;
    int o1 = 0, o2 = 0, o3 = 0;
    auto& t = b.Groupes;
    t.Abonner(&o1, [&](TypeGenreModif, std::uint32_t, const TypeGroupeUtilisateurs*) { appels.push_back(1); });
    t.Abonner(&o2, [&](TypeGenreModif, std::uint32_t, const TypeGroupeUtilisateurs*) { appels.push_back(2); });
    t.Abonner(&o3, [&](TypeGenreModif, std::uint32_t, const TypeGroupeUtilisateurs*) { appels.push_back(3); });
    // The address given when subscribing is the key for leaving, so only the first handler goes
    // and the other two keep their order.
    t.Desabonner(&o1);
    // Finds "Saisie" whatever the case, and makes it the group that SupprimerGroupeCourant
    // deletes.
    ASSERT_TRUE(b.TrouverGroupeParNom("saisie"));
    ASSERT_TRUE(b.SupprimerGroupeCourant());
    EXPECT_EQ(appels, (std::vector<int>{2, 3}));
    // The handlers refer to locals of this test; they must be gone before TearDown touches the
    // base again.
    t.Desabonner(&o2);
    t.Desabonner(&o3);
}

TEST_F(BaseUtilisateursTest, RefreshDeletesWhatWasNotResentButTheSupervisor)
{
    b.MarquerNonRecus();
    ASSERT_TRUE(b.TrouverUtilisateurParCode("ABC"));
    // Stands for a record sent again during the refresh; ABC is the only one marked.
    b.Utilisateurs.Courant()->Recu = true;
    b.SupprimerNonRecus();
    EXPECT_TRUE(b.TrouverUtilisateurParCode("SPR"));
    EXPECT_TRUE(b.TrouverUtilisateurParCode("ABC"));
    EXPECT_FALSE(b.TrouverUtilisateurParCode("NOP"));
    // Neither group was marked, so both are deleted: the exception made for SPR concerns users
    // only.
    EXPECT_EQ(b.Groupes.Nombre(), 0u);
}
