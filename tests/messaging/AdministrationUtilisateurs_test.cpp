// User administration without a server: the dispatcher of the user-data
// orders, the free-port choice, and requests refused without a data client.
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/Octets.h"

#include <gtest/gtest.h>

namespace {

// The tests work on one user base, reached through BaseUtilisateurs(), so records left by one test
// would show up in the next. It is emptied both before and after each test.
struct AdministrationUtilisateurs : ::testing::Test {
    void SetUp() override { BaseUtilisateurs().Vider(); }
    void TearDown() override
    {
        BaseUtilisateurs().Vider();
        // The order callbacks stay installed after the test body ends and hold references to its
        // local journal, so they must be removed before another test applies an order.
        DefinirProceduresOrdreUtilisateur(nullptr, nullptr);
    }

    // Builds an order: one byte of kind, four of type, four of record number, then the data. The
    // head is therefore 9 bytes, and a deletion carries nothing after it.
    static std::vector<std::uint8_t> ordre(std::uint8_t genre, std::int32_t type, std::uint32_t numero,
                                           const std::uint8_t* donnees = nullptr, std::size_t taille = 0)
    {
        std::vector<std::uint8_t> o;
        AjouterU8(o, genre);
        AjouterU32(o, static_cast<std::uint32_t>(type));
        AjouterU32(o, numero);
        AjouterOctets(o, donnees, taille);
        return o;
    }
    static void appliquer(const std::vector<std::uint8_t>& o)
    {
        AppliquerOrdreModifUtilisateur(o.data(), static_cast<std::uint32_t>(o.size()));
    }
};

TEST_F(AdministrationUtilisateurs, UserDataOrdersByType)
{
    std::vector<std::string> journal;
    // Both callbacks append to one journal, so it keeps their relative order as well as their
    // arguments, written type/kind: 3/0 is a group creation, 2/2 a user deletion.
    DefinirProceduresOrdreUtilisateur(
        [&](std::int32_t type, TypeGenreModif g) { journal.push_back("avant " + std::to_string(type) + "/" + std::to_string(g)); },
        [&](std::int32_t type, TypeGenreModif g) { journal.push_back("apres " + std::to_string(type) + "/" + std::to_string(g)); });
    TBaseUtilisateurs& b = BaseUtilisateurs();

    TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
    g.Numero = 5;
    g.Nom = "Lecteurs";
    const auto octetsGroupe = g.VersOctets();
    appliquer(ordre(GM_Creation, DU_GroupeUtilisateurs, 5, octetsGroupe.data(), octetsGroupe.size()));
    // The search also places Groupes on the record it found, which Courant() then returns. Hence
    // ASSERT: after a failed search the next line would have no right record to read.
    ASSERT_TRUE(b.TrouverGroupeParNumero(5));
    EXPECT_EQ("Lecteurs", b.Groupes.Courant()->Nom);

    TypeUtilisateur u;
    u.Numero = 9;
    u.Code = "XYZ";
    u.MotDePasse.AffecterEnClair("abc");
    // A user travels in the form made by EcrireUtilisateurEnClair, unlike the group and the
    // assignment, which use VersOctets.
    const auto clair = EcrireUtilisateurEnClair(u);
    appliquer(ordre(GM_Creation, DU_Utilisateur, 9, clair.data(), clair.size()));
    ASSERT_TRUE(b.TrouverUtilisateurParNumero(9));
    EXPECT_EQ("XYZ", b.Utilisateurs.Courant()->Code);

    TypeAffectation a;
    a.Numero = 3;
    // Profile 1 is not in the base yet, as it is created further down; the assignment must be
    // accepted all the same.
    a.Profil = 1;
    a.Groupe = 5;
    a.Utilisateur = 9;
    const auto octetsAffectation = a.VersOctets();
    appliquer(ordre(GM_Creation, DU_Affectation, 3, octetsAffectation.data(), octetsAffectation.size()));
    EXPECT_TRUE(b.TrouverAffectation(1, 9));

    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    p.DefinirNumero(1);
    p.DefinirNom("DEMO");
    appliquer(ordre(GM_Creation, DU_ProfilServeur, 1, p.Octets.data(), p.Octets.size()));
    // Same number, new name: the modification has to reach record 1, so that the search by number
    // yields DEMO2.
    p.DefinirNom("DEMO2");
    appliquer(ordre(GM_Modification, DU_ProfilServeur, 1, p.Octets.data(), p.Octets.size()));
    ASSERT_TRUE(b.TrouverProfilServeurParNumero(1));
    EXPECT_EQ("DEMO2", b.ProfilsServeurs.Courant()->Nom());

    // Taken so the refused orders below can be shown to call neither callback, besides leaving the
    // records alone.
    const std::size_t avant = journal.size();
    // Changing nothing: unknown type, unknown record, data too short, a
    // kind beyond deletion, a head cut short.
    appliquer(ordre(GM_Creation, 5, 1, octetsGroupe.data(), octetsGroupe.size()));
    appliquer(ordre(GM_Suppression, DU_Utilisateur, 77));
    appliquer(ordre(GM_Modification, DU_GroupeUtilisateurs, 5, octetsGroupe.data(), 79));
    appliquer(ordre(GM_Creation, DU_Affectation, 4, octetsAffectation.data(), 19));
    appliquer(ordre(3, DU_Utilisateur, 9));
    // The temporary vector lives until the end of this statement, so data() stays valid during the
    // call. A length of 8 is one byte short of the head; if the order were applied, the search for
    // user 9 below would fail.
    AppliquerOrdreModifUtilisateur(ordre(GM_Suppression, DU_Utilisateur, 9).data(), 8);
    EXPECT_EQ(avant, journal.size());
    EXPECT_TRUE(b.TrouverUtilisateurParNumero(9));
    EXPECT_EQ(1u, b.Affectations.Nombre());

    // The same deletion with its whole head goes through, so only the length stopped it before.
    appliquer(ordre(GM_Suppression, DU_Utilisateur, 9));
    EXPECT_FALSE(b.TrouverUtilisateurParNumero(9));
    EXPECT_EQ("apres 2/2", journal.back());
    EXPECT_EQ("avant 3/0", journal.front());
}

TEST_F(AdministrationUtilisateurs, FreePortForANewProfile)
{
    // Refills the base for one case, numbering the profiles from 1. Without the emptying, ports
    // from earlier cases would still count as taken.
    const auto profils = [](std::initializer_list<const char*> ports) {
        BaseUtilisateurs().Vider();
        std::uint32_t n = 1;
        for (const char* port : ports) {
            TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
            p.DefinirNumero(n);
            p.DefinirNom("P" + std::to_string(n));
            p.DefinirPort(port);
            ++n;
            BaseUtilisateurs().InsererProfilServeur(p);
        }
    };
    // With 49301 highest, the answer is 49301 + 1 = 49302. A highest of 1000 is raised to 49152,
    // giving 49153. With 65535 taken there is nothing above, so 50000 - 1 = 49999 is used. In the
    // last case 99 is not chosen: the search climbs from 100, passes 100 and 101, and stops at
    // 102.
    const struct {
        const char* cas;
        std::initializer_list<const char*> ports;
        std::uint16_t attendu;
    } cas[] = {
        {"no profile: the default", {}, 49300},
        {"above the highest", {"49300", "49301"}, 49302},
        {"the highest starts at 49152", {"1000"}, 49153},
        {"below the lowest when the top is taken", {"65535", "50000"}, 49999},
        {"first free port from the lowest", {"65535", "100", "101"}, 102},
    };
    for (const auto& c : cas) {
        profils(c.ports);
        EXPECT_EQ(c.attendu, ChoisirPortLibre(49300)) << c.cas;
    }
}

TEST_F(AdministrationUtilisateurs, HostOfAProfile)
{
    // Builds a 16-byte host block with x at offset 0 and the address at offset 4. Once accepted,
    // they are found at offsets 356 and 360 of the profile, the same 4 bytes apart.
    const auto hote = [](std::uint32_t adresse, std::uint32_t x) {
        std::array<std::uint8_t, 16> h{};
        PoserU32(h.data(), x);
        PoserU32(h.data() + 4, adresse);
        return h;
    };
    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    EXPECT_TRUE(AccepterHoteProfil(p, hote(0x0A000001, 7).data())) << "no host yet";
    EXPECT_EQ(0x0A000001u, LireU32(p.Octets.data() + 360));
    EXPECT_EQ(7u, LireU32(p.Octets.data() + 356));
    EXPECT_TRUE(AccepterHoteProfil(p, hote(0x0A000001, 9).data())) << "same address";
    EXPECT_EQ(9u, LireU32(p.Octets.data() + 356));
    // The three calls share p, so their order matters. A refusal must leave both fields as the
    // second call set them: the first address and 9, not 1.
    EXPECT_FALSE(AccepterHoteProfil(p, hote(0x0A000002, 1).data())) << "another address";
    EXPECT_EQ(0x0A000001u, LireU32(p.Octets.data() + 360));
    EXPECT_EQ(9u, LireU32(p.Octets.data() + 356));
}

TEST_F(AdministrationUtilisateurs, RequestsNeedAConnectedDataClient)
{
    // The client is set through a static method, so it is cleared explicitly rather than relying
    // on what ran earlier.
    ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
    EXPECT_FALSE(CreerUtilisateur("ABC"));
    EXPECT_FALSE(CreerGroupeUtilisateurs("G"));
    TypeAffectation a;
    EXPECT_FALSE(CreerAffectation(a));
    EXPECT_FALSE(SupprimerUtilisateur());
}

TEST_F(AdministrationUtilisateurs, PasswordCheckResults)
{
    TypeUtilisateur u;
    u.Numero = 1;
    u.Code = "ABC";
    u.MotDePasse.AffecterEnClair("Secret");
    BaseUtilisateurs().InsererUtilisateur(u);
    TypeUtilisateur v;
    v.Numero = 2;
    v.Code = "SPR";
    // This password goes through MotDePasseStocke first, whereas ABC's is given as plain text; the
    // check must cope with both.
    v.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
    BaseUtilisateurs().InsererUtilisateur(v);
    // SECRET matches the stored Secret, so case is ignored. An unknown code gives LoginInconnu
    // even with a password that is right for another user.
    const struct {
        const char* code;
        const char* motDePasse;
        bool ok;
        TypeResultatReponseLogin resultat;
    } cas[] = {
        {"ABC", "SECRET", true, LoginOk},
        {"ABC", "autre", false, MotDePasseIncorrect},
        {"ZZZ", "Secret", false, LoginInconnu},
        {"SPR", "", true, LoginOk},
        {"SPR", "nimporte", false, MotDePasseIncorrect},
    };
    for (const auto& c : cas) {
        // Starts at a result no case expects, so a check that forgot to set r would fail.
        TypeResultatReponseLogin r = ConnexionRefusee;
        EXPECT_EQ(c.ok, VerifierMotDePasseUtilisateur(c.code, c.motDePasse, r)) << c.code << "/" << c.motDePasse;
        EXPECT_EQ(c.resultat, r) << c.code << "/" << c.motDePasse;
    }
}

} // namespace
