// The modification path: pushed orders reaching a table, requests to the
// server, the bases by index and the globals module.
#include "Support.h"
#include "TableEssai.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/EcrGlobale.h"
#include "dataclient/NetFichier.h"
#include "localisation/Traduction.h"
#include "tests/support/InterfaceEssai.h"

#include "messaging/TraceSimple.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <fstream>

namespace {

using nbtest::Reseau;

// Application whose bases are test bases. It counts the bases it makes and keeps the text of each
// base error reported to it, with an empty string for a null error.
class ApplicationEssai : public TApplicationNetlib {
public:
    int creees = 0;
    std::vector<std::string> erreursBase;
    void AfficherErreurBase(TObject*, TResultat* erreur) override
    {
        erreursBase.push_back(erreur ? erreur->GetTexte() : std::string());
    }

protected:
    std::unique_ptr<TNetBase> CreerBase() override
    {
        ++creees;
        auto b = std::make_unique<nbtest::BaseEssai>();
        b->ChangerVersion(nbtest::Version(6, 0, 7, 0));
        return b;
    }
};

// Fixture with an application, its base 0 and a helper that builds raw orders. BaseLue is not set
// here: a test that wants its orders applied sets it to true itself.
struct Chemin : nbtest::Environnement {
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        app = std::make_unique<ApplicationEssai>();
        IndiceBaseCourante() = 0;
        // The cast holds because CreerBase makes nothing but BaseEssai objects. One base has been
        // made by the end of SetUp, the count BasesAreCreatedOnFirstUse starts from.
        base = static_cast<nbtest::BaseEssai*>(BaseReseauParIndex(0));
    }
    void TearDown() override
    {
        // The flag, the client and the hooks live outside the fixture, so they are put back for
        // the next test. Hooks and client capture variables of the test body by reference and must
        // not be called once it has returned.
        BaseLue() = false;
        DefinirClientRequetes({});
        CrochetApresOrdreModif() = nullptr;
        CrochetAvantOrdreModif() = nullptr;
        LibererFicheGlobales();
        app.reset();
        nbtest::Environnement::TearDown();
    }
    // Builds an order as the server would push it: kind in byte 0, table in bytes 1 to 4,
    // identifier in bytes 5 to 8, data from byte 9. memcpy is used because offsets 1 and 5 are not
    // aligned for an int32_t. The numbers are in the host's byte order, which is why
    // OrderFieldsAreLittleEndian writes its bytes by hand.
    static std::vector<uint8_t> ordre(uint8_t genre, int32_t table, int32_t id, const std::vector<uint8_t>& donnees)
    {
        std::vector<uint8_t> o(9);
        o[0] = genre;
        std::memcpy(o.data() + 1, &table, 4);
        std::memcpy(o.data() + 5, &id, 4);
        o.insert(o.end(), donnees.begin(), donnees.end());
        return o;
    }
    TypeResultatOrdre appliquer(const std::vector<uint8_t>& o)
    {
        return AppliquerOrdreModif(o.data(), static_cast<uint32_t>(o.size())).Resultat;
    }
    std::unique_ptr<ApplicationEssai> app;
    // Borrowed from the application, so not to be used after app.reset().
    nbtest::BaseEssai* base = nullptr;
};

// A valid order is first sent with no base loaded, then again at the end, to show that the loaded
// flag alone made the difference. In between come the limits: 8 bytes is one short of the 9-byte
// header, 9 + 2049 = 2058 is one over the maximum, and 9 + 2048 = 2057 still passes.
TEST_F(Chemin, PushedOrdersAreCheckedBeforeTheyReachATable)
{
    const auto creation = ordre(GM_Creation, 0, 36, Reseau(1, 10, "A"));
    EXPECT_EQ(TypeResultatOrdre::BaseNonChargee, appliquer(creation));
    EXPECT_EQ(0, base->table->NombreArticles());

    BaseLue() = true;
    struct Cas {
        std::vector<uint8_t> o;
        TypeResultatOrdre attendu;
    } cas[] = {
        {std::vector<uint8_t>(8, 0), TypeResultatOrdre::TailleInvalide},
        {ordre(GM_Creation, 0, 36, std::vector<uint8_t>(2049, 0)), TypeResultatOrdre::TailleInvalide},
        {ordre(GM_Creation, 1, 36, Reseau(1, 10, "A")), TypeResultatOrdre::TableInconnue},
        {ordre(GM_Creation, -1, 36, Reseau(1, 10, "A")), TypeResultatOrdre::TableInconnue},
    };
    for (const auto& c : cas)
        EXPECT_EQ(c.attendu, appliquer(c.o));
    // The count is taken before the valid order is sent again, so an article left by a refused
    // order would show here.
    EXPECT_EQ(0, base->table->NombreArticles());

    EXPECT_EQ(TypeResultatOrdre::Applique, appliquer(creation));
    ASSERT_EQ(1u, base->articles().size());
    EXPECT_EQ(10, base->articles()[0].Valeur);
    // The largest order that fits.
    EXPECT_EQ(TypeResultatOrdre::Applique, appliquer(ordre(GM_Modification, 0, 36, std::vector<uint8_t>(2048, 0))));
}

// Sends one order for each way of being refused and compares the report with the trace file. The
// report names as much as the order let it know: the table's name once the table is found, the
// numbers when the header is complete, and just the size for an order of 3 bytes.
TEST_F(Chemin, RefusedOrdersSayWhatWasRefusedAndAreTracedAtLevel1)
{
    qztest::TempDir dossier;
    TTraceSimple& trace = TraceReseau();
    // The network trace is shared with the other tests: its file and level are saved here and put
    // back before the file is read.
    const std::string ancienFichier = trace.NomFichier();
    const int32_t ancienNiveau = trace.Niveau();
    const auto fichier = dossier.path() / "r.traces";
    trace.DefinirNomFichier(fichier.string());
    trace.Activer(1);

    BaseLue() = true;
    // This accepted order leaves one article in the table and should leave no line in the trace;
    // both are checked at the end.
    ASSERT_EQ(TypeResultatOrdre::Applique, appliquer(ordre(GM_Creation, 0, 36, Reseau(1, 10, "A"))));
    // What is refused, and what the report names: table (number and name),
    // kind, identifier, and the reason (the table's own error for a refusal
    // by the table).
    struct Cas {
        std::vector<uint8_t> o;
        TypeResultatOrdre resultat;
        std::string texte;
    } cas[] = {
        {ordre(7, 0, 36, Reseau(1, 10, "A")), TypeResultatOrdre::ErreurTable,
         "Ordre de modification refus\xE9 : table 0 (.TST), genre 7, identifiant 36 : .TST : genre de modification "
         "inconnu (7)"},
        // A change of a record this copy does not hold: the copy is out of step.
        {ordre(GM_Modification, 0, 252, Reseau(9, 9, "X")), TypeResultatOrdre::ErreurTable,
         "Ordre de modification refus\xE9 : table 0 (.TST), genre 1, identifiant 252 : .TST : modification d'un "
         "identifiant absent (252)"},
        {ordre(GM_Modification, 4, 72, {}), TypeResultatOrdre::TableInconnue,
         "Ordre de modification refus\xE9 : table 4, genre 1, identifiant 72 : table inconnue"},
        {ordre(GM_Creation, 0, 36, std::vector<uint8_t>(2049, 0)), TypeResultatOrdre::TailleInvalide,
         "Ordre de modification refus\xE9 : table 0, genre 0, identifiant 36 : taille 2058 hors de 9..2057"},
        {std::vector<uint8_t>(3, 0), TypeResultatOrdre::TailleInvalide,
         "Ordre de modification refus\xE9 : taille 3 hors de 9..2057"},
    };
    for (const auto& c : cas) {
        const TResultatOrdreModif r = AppliquerOrdreModif(c.o.data(), static_cast<uint32_t>(c.o.size()));
        EXPECT_EQ(c.resultat, r.Resultat) << c.texte;
        EXPECT_TRUE(r.Refuse());
        EXPECT_EQ(c.texte, r.Texte());
    }
    trace.Desactiver();
    trace.Activer(ancienNiveau);
    trace.DefinirNomFichier(ancienFichier);

    // Read as binary because the expected texts hold single Windows-1252 bytes such as \xE9 and
    // are searched byte for byte.
    std::ifstream f(fichier, std::ios::binary);
    const std::string lu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (const auto& c : cas)
        EXPECT_NE(lu.find(c.texte), std::string::npos) << c.texte << "\n" << lu;
    // The truncated word matches every ending of the French verb, whatever form a report of an
    // applied order would take.
    EXPECT_EQ(lu.find("appliqu"), std::string::npos) << "an applied order is not reported";
    EXPECT_EQ(1, base->table->NombreArticles()) << "nothing refused changed the table";

    // Without a base nothing is applied, and nothing is refused either.
    BaseLue() = false;
    // Kind 7 was refused above with the base loaded. Here the missing base is noticed first, so
    // the outcome is not a refusal.
    const auto o = ordre(7, 0, 36, {});
    EXPECT_FALSE(AppliquerOrdreModif(o.data(), static_cast<uint32_t>(o.size())).Refuse());
}

// An order may stop after its header: the data it lacks is taken as zeros, so the article exists
// with value 0 and a name of length 0.
TEST_F(Chemin, NineByteOrderCarriesZeroData)
{
    BaseLue() = true;
    EXPECT_EQ(TypeResultatOrdre::Applique, appliquer(ordre(GM_Creation, 0, 72, {})));
    ASSERT_EQ(1u, base->articles().size());
    EXPECT_EQ(72, base->articles()[0].Id);
    EXPECT_EQ(0, base->articles()[0].Valeur);
    EXPECT_EQ(0, base->articles()[0].Nom.Longueur);
}

// An order's table number and identifier are little-endian whatever the
// host: the order here is written byte by byte.
TEST_F(Chemin, OrderFieldsAreLittleEndian)
{
    BaseLue() = true;
    // Bytes 5 to 8 hold the identifier, low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300.
    std::vector<uint8_t> o = {GM_Creation, 0, 0, 0, 0, 0x2C, 0x01, 0, 0};
    const auto donnees = Reseau(1, 10, "A");
    o.insert(o.end(), donnees.begin(), donnees.end());
    EXPECT_EQ(TypeResultatOrdre::Applique, appliquer(o));
    ASSERT_EQ(1u, base->articles().size());
    EXPECT_EQ(300, base->articles()[0].Id);
    // Table 0x01000000: no such table.
    o[1] = 0;
    o[4] = 1;
    EXPECT_EQ(TypeResultatOrdre::TableInconnue, appliquer(o));
}

// Two orders are sent and one call is expected: the second names table 5, which does not exist,
// and is refused before the hook.
TEST_F(Chemin, HookRunsAfterEachAppliedOrder)
{
    BaseLue() = true;
    int appels = 0;
    CrochetApresOrdreModif() = [&] { ++appels; };
    appliquer(ordre(GM_Creation, 0, 36, Reseau(1, 10, "A")));
    appliquer(ordre(GM_Creation, 5, 36, Reseau(1, 10, "A")));
    EXPECT_EQ(1, appels);
}

// The hook before an order sees the table as it was; an order refused
// before it reaches a table does not run it.
TEST_F(Chemin, HookRunsBeforeEachOrderReachesItsTable)
{
    BaseLue() = true;
    // Each call notes the table's article count. The two applied orders give 0 and 1, the counts
    // before their own article was added; a hook run too late would give 1 and 2.
    std::vector<int32_t> vus;
    CrochetAvantOrdreModif() = [&] { vus.push_back(base->table->NombreArticles()); };
    EXPECT_EQ(TypeResultatOrdre::Applique, appliquer(ordre(GM_Creation, 0, 36, Reseau(1, 10, "A"))));
    EXPECT_EQ(TypeResultatOrdre::TableInconnue, appliquer(ordre(GM_Creation, 5, 36, Reseau(1, 10, "A"))));
    EXPECT_EQ(TypeResultatOrdre::TailleInvalide, appliquer(std::vector<uint8_t>(4, 0)));
    EXPECT_EQ(TypeResultatOrdre::Applique, appliquer(ordre(GM_Creation, 0, 72, Reseau(2, 20, "B"))));
    EXPECT_EQ(vus, (std::vector<int32_t>{0, 1}));
}

// BaseExiste looks without creating: asking for base 2 leaves the count alone. Asking NetBase for
// index 3 makes that one base and not those between, so 1 and 2 are still missing afterwards.
TEST_F(Chemin, BasesAreCreatedOnFirstUse)
{
    EXPECT_EQ(1, app->creees);
    EXPECT_FALSE(BaseExiste(2));
    EXPECT_NE(nullptr, app->NetBase(3));
    EXPECT_EQ(2, app->creees);
    EXPECT_TRUE(BaseExiste(0));
    EXPECT_FALSE(BaseExiste(1));
    EXPECT_FALSE(BaseExiste(2));
    EXPECT_TRUE(BaseExiste(3));
}

// With no client installed the request fails and returns false. With one, the code, data and reply
// size must arrive unchanged, and the reply is written straight into the caller's buffer.
TEST_F(Chemin, RequestsGoThroughTheInstalledClient)
{
    EXPECT_FALSE(EnvoyerRequeteAuServeur(0x800E0100, 0, 0, nullptr, false));
    std::vector<uint8_t> recu;
    uint32_t code = 0, taille = 0;
    // The request's data is copied during the call, since the pointer belongs to the sender. The
    // reply of 4 bytes fits exactly the size announced by the caller.
    DefinirClientRequetes([&](uint32_t r, uint32_t, uint32_t n, const void* p, bool, void* rep, uint32_t tr) {
        code = r;
        taille = tr;
        recu.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        int32_t id = 108;
        std::memcpy(rep, &id, 4);
        return true;
    });
    const uint8_t donnees[3] = {1, 2, 3};
    int32_t identifiant = 0;
    EXPECT_TRUE(EnvoyerRequeteAuServeur(0x800E0100, 0, 3, donnees, false, &identifiant, 4));
    EXPECT_EQ(0x800E0100u, code);
    EXPECT_EQ(4u, taille);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), recu);
    EXPECT_EQ(108, identifiant);
}

// Applies an order to the base, then signals a session change through the globals module: neither
// the base's session nor the file may count as modified.
TEST_F(Chemin, SessionSignalLeavesTheDefaultSessionClean)
{
    InitialiserEcrGlobale();
    CreerFicheGlobales();
    BaseLue() = true;
    appliquer(ordre(GM_Creation, 0, 36, Reseau(1, 10, "A")));
    FicheGlobales()->SignalerModificationSession();
    EXPECT_FALSE(base->Session().Modifie());
    EXPECT_FALSE(FicheGlobales()->FichierModifie());
}

TEST_F(Chemin, GlobalsShowLoadingProgress)
{
    CreerFicheGlobales();
    // Must exist before the load, since it records the progress calls made during it.
    qztest::InterfaceEssai ui;
    MemoryStream m;
    const std::vector<uint8_t> vide(256 + 8, 0);
    m.Write(vide.data(), static_cast<int64_t>(vide.size()));
    // Writing left the position at the end; the load has to read from the start.
    m.SetPosition(0);
    // The result is dropped on purpose: this test looks at the progress calls alone.
    static_cast<void>(base->ChargerFluxServeur(m));
    // The user-interface service's progress display: file position of the
    // file count, shown on the first call.
    std::vector<std::pair<int32_t, int32_t>> progression;
    for (const auto& a : ui.de("avance")) {
        progression.emplace_back(a.valeur, a.maximum);
        EXPECT_EQ(a.texte, TexteCle("EcrGlobalesLectureDeLaBaseEnCours"));
    }
    // Positions count from 0, so two files give 0 of 2 and 1 of 2, and 2 of 2 is not reported.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}}), progression);
}

// A rule that refuses every article.
class Refus : public TVerificationArticle {
public:
    TErreurPossedee VerifierArticle(TOptionsVerificationArticle&) override { return TErreurPossedee(new TErreur("refus")); }
};

// One article and one refusing rule must give exactly one error at the application. Its text is
// the verification service's own, not the "refus" of the rule.
TEST_F(Chemin, VerificationErrorsOfTheBaseReachTheApplication)
{
    BaseLue() = true;
    appliquer(ordre(GM_Creation, 0, 36, Reseau(1, 10, "A")));
    base->table->AjouterVerificateur(new Refus);
    TOptionsVerification options(OV_Globale, {OV_AvecTrace}, false);
    // Verification is switched on around this single run and off again at once, so that the
    // setting does not reach the tests that follow.
    TSingletonVerifiables::SetActif(true);
    static_cast<void>(TSingletonVerifiables::Verifier(&options));
    TSingletonVerifiables::SetActif(false);
    ASSERT_EQ(1u, app->erreursBase.size());
    EXPECT_EQ("TServiceVerifiables.Verifier", app->erreursBase[0]);
}

// The values hold blue in the high byte and red in the low one: entry 1, blue, is 0x800000 and
// entry 14, yellow, is 0x00FFFF. White reads the same in either order, so the first two are what
// pin the layout.
TEST(CouleursEga, Table)
{
    EXPECT_EQ(0x800000u, CouleursEGA()[1]);
    EXPECT_EQ(0x00FFFFu, CouleursEGA()[14]);
    EXPECT_EQ(0xFFFFFFu, CouleursEGA()[15]);
}

} // namespace
