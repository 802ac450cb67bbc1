/*
 * Checks how language modules are chosen, read, looked up, switched and downloaded, and that the
 * program's own French texts cover the keys its code uses. Most cases run on a fixture that clears
 * the shared dictionary and language state and points the lookups at a private folder. Such a test
 * writes Config.lng and module files there first, then asks for texts, so the files must exist
 * before the first lookup that needs them. Parsers and the translation table are checked directly,
 * without that shared state. Two helpers support the rest: a subscriber that counts the phases of
 * a language change, and a loopback server that feeds the download cases.
 */
#include "localisation/ChangementDeLangue.h"
#include "localisation/HooksTraduction.h"
#include "localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/FragmentSgml.h"
#include "runtime/RetourChariot.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qzembed {
extern const std::string_view ChainesFrancais;
}

namespace {

// The literal is cut after \xE9 because a hex escape takes in every hex digit that follows, and
// the "fa" of the next word would be read as part of it. The text is Windows-1252, where E9 is the
// accented e.
const TChaineRessource RS_Traduit{"EssaiTraduction_RS_Traduit", 40001, "Texte par d\xE9" "faut"};
// Holds a backslash followed by the letter t, a quote, a lone backslash and a CR LF, so a default
// text that went through escape handling by mistake would come back changed.
const TChaineRessource RS_NonTraduit{"EssaiTraduction_RS_NonTraduit", 40002,
                                     "Tab\\t, guillemet \" et barre \\ ; fin\r\nligne"};

void enregistrerChainesEssai()
{
    // SetUp calls this before each test of the fixture, but the table is registered once per
    // process. The table is static, so it outlives this call.
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    static const std::array<TChaineRessource, 2> table{RS_Traduit, RS_NonTraduit};
    EnregistrerTableChainesRessources(table);
}

void ecrire(const std::filesystem::path& nom, const std::string& contenu)
{
    // Binary mode keeps CR LF and lone LF exactly as the test gives them, which the line-ending
    // checks depend on.
    std::ofstream f(nom, std::ios::binary);
    f << contenu;
}

// Each test starts with no dictionary, no language module and its own data
// folder, for the French (France) locale.
class Langues : public ::testing::Test {
protected:
    void SetUp() override
    {
        enregistrerChainesEssai();
        setenv("LC_ALL", "fr_FR.UTF-8", 1);
        FinaliserDictionnaire();
        ReinitialiserLangues();
        DefinirRepertoireLangues(dossier.path().string());
    }
    void TearDown() override
    {
        // Runs before the dossier member is destroyed, so the language state is reset and the
        // folder setting cleared while the folder object still exists.
        FinaliserModuleTraduction();
        ReinitialiserLangues();
        DefinirRepertoireLangues({});
        unsetenv("LC_ALL");
    }
    // Wraps the entries in the chaines markers. A CR LF follows the opening marker, but none is
    // added before the closing one, so a test comparing the whole text must expect the last entry
    // to touch it.
    void module(const std::string& nom, const std::string& chaines)
    {
        ecrire(dossier.path() / nom, "<chaines>\r\n" + chaines + "</chaines>\r\n");
    }
    qztest::TempDir dossier;
};

} // namespace

TEST_F(Langues, ChainesEntriesKeepTheirKeysAndNormaliseTheirLines)
{
    ecrire(dossier.path() / "Config.lng", "fr-FR=essai.chaines\r\n");
    module("essai.chaines",
           "<chaine cle=\" Espace \">avec espaces</chaine>\n"
           "<chaine cle=\"Lignes\">un\ndeux&lt;3&gt;</chaine>\n"
           "<chaine cle=\"Accent&amp;\">\xC3\xA9t\xC3\xA9 \xE2\x82\xAC</chaine>\n"
           "<chaine cle=\"EssaiTraduction_RS_Traduit\">Texte traduit</chaine>\n");
    // The spaces inside the quotes belong to the key: the trimmed form on the next line finds
    // nothing.
    EXPECT_EQ(TraduireCleTexte(" Espace "), "avec espaces");
    EXPECT_EQ(TraduireCleTexte("Espace"), "");
    // The lone LF in the file comes back as CR LF, and the entities are decoded after the entry
    // has been cut out.
    EXPECT_EQ(TraduireCleTexte("Lignes"), "un\r\ndeux<3>");
    // The file is UTF-8, while this call answers in Windows-1252: the three bytes E2 82 AC of the
    // euro sign become the single byte 80. The next two checks ask for the same entry by explicit
    // code page, 65001 being UTF-8.
    EXPECT_EQ(TraduireCleTexte("Accent&"), "\xE9t\xE9 \x80");
    EXPECT_EQ(TraduireCle("Accent&", 65001), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(TraduireCle("Accent&", 1252), "\xE9t\xE9 \x80");
    EXPECT_EQ(TraduireCleTexte("accent&"), "\xE9t\xE9 \x80") << "keys compare without regard to case";
    EXPECT_EQ(TraduireCleTexte("Inconnue"), "");
    EXPECT_EQ(TraduireRessource(12345, HInstanceProgramme), "");
}

TEST_F(Langues, ResourceStringsTakeTheirTranslationOrTheirDefaultText)
{
    ecrire(dossier.path() / "Config.lng", "fr-FR=essai.chaines\r\n");
    module("essai.chaines", "<chaine cle=\"EssaiTraduction_RS_Traduit\">Texte traduit</chaine>\n");
    // The module file knows only names. The number 40001 reaches the entry through the registered
    // table, which ties it to the name used as key.
    EXPECT_EQ(TraduireRessourceEnPage(40001, HInstanceProgramme, 0), "Texte traduit");
    // No entry has this name, so the default text must come back byte for byte.
    EXPECT_EQ(TraduireRessourceEnPage(40002, HInstanceProgramme, 0), RS_NonTraduit.Texte);
    EXPECT_EQ(TraduireRessource(40001, 99), "") << "another module";

    // From here the same two resources are read through LoadResString, with the same results
    // expected. TearDown calls the matching FinaliserModuleTraduction.
    InitialiserModuleTraduction();
    EXPECT_EQ(LoadResString(RS_Traduit), "Texte traduit");
    EXPECT_EQ(LoadResString(RS_NonTraduit), RS_NonTraduit.Texte);
}

TEST(TexteParDefautDRC, EscapesAndCursor)
{
    const std::string drc = "/* x */\r\n#define A_X 40010\r\n#define A_Y 40011\r\nSTRINGTABLE\r\nBEGIN\r\n"
                            "\tA_X,\t\"a\\tb\\\"c\\\\d\\r\\ne\\nf\"\r\n"
                            "\tA_Y,\t\"deux\"\r\nEND\r\n";
    // Passed to all three calls, which move it on. Names must therefore be asked for in file
    // order: A_X then A_Y succeeds, while going back to A_X yields an empty text.
    std::size_t curseur = 0;
    EXPECT_EQ(TexteParDefautDRC("A_X", drc, curseur), "atb\"c\\d\r\ne\r\nf");
    EXPECT_EQ(TexteParDefautDRC("A_Y", drc, curseur), "deux");
    EXPECT_EQ(TexteParDefautDRC("A_X", drc, curseur), "") << "the cursor only moves forward";

    TTableTraductions table;
    // Loads the same map in one go. The numbers come from the #define lines, and the entries are
    // filed under the module handle given here, 7, as well as under their symbol names.
    TDictionnaire::ChargerDRC(table, drc, 7);
    ASSERT_NE(table.ChercherRessource(40010, 7), nullptr);
    EXPECT_EQ(table.ChercherRessource(40010, 7)->ChaineUnicode->GetChaine(0), "atb\"c\\d\r\ne\r\nf");
    EXPECT_EQ(table.ChercherCle("A_Y")->IdRessource, 40011);

    // Damaged maps end the reading without starting over.
    for (std::string abime : {std::string("#define "), std::string("#define SANSESPACE"),
                              std::string("#define B 1\r\nSTRINGTABLE\r\nBEGIN\r\n\tB,\t\"non termin"),
                              std::string("#define C x\r\n#define D 2\r\n")}) {
        // A fresh table for each sample, so the bound below counts what that sample alone
        // produced. The samples cut the map after #define, after a name without a number, and
        // inside a string, and the last one gives a name a value that is no number.
        TTableTraductions t;
        TDictionnaire::ChargerDRC(t, abime, 1);
        EXPECT_LE(t.Nombre(), 1u) << abime;
    }
}

TEST(LireEntreesChaines, StopsAtAnIncompleteEntry)
{
    // B has no closing marker of its own, so its text runs up to the one of C and swallows that
    // entry. D ends before its key is closed and is dropped, which leaves two entries.
    auto e = LireEntreesChaines("<chaine cle=\"A\">1</chaine><chaine cle=\"B\">2<chaine cle=\"C\">3</chaine>"
                                "<chaine cle=\"D\"");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].Cle, "A");
    EXPECT_EQ(e[1].Cle, "B");
    EXPECT_EQ(e[1].TexteUTF8, "2<chaine cle=\"C\">3") << "the text runs to the next closing marker";
}

namespace {

// The entries of a CHAINES text as the fragment conversions give them: the
// key decoded to Windows-1252, the text's lines made CR LF, entities decoded;
// an entry whose conversion fails is left out.
std::vector<TEntreeChaines> EntreesParFragments(std::string_view chaines)
{
    // Serves as the reference for LireEntreesChaines: it cuts the entries with plain searches and
    // leaves the decoding to TFragmentSgml. An incomplete last entry ends the loop, and the
    // entries found so far are returned.
    std::vector<TEntreeChaines> r;
    std::size_t pos = 0;
    for (;;) {
        std::size_t debut = chaines.find("cle=\"", pos);
        if (debut == std::string_view::npos)
            break;
        // Skips the five characters of the key's opening marker. For an entry with key A and text
        // 1 at the start of the input, the marker is at 8, the key at 13, its end at 14, the text
        // at 16 and the closing marker at 17, so the next search starts at 26.
        debut += 5;
        const std::size_t m = chaines.find("\">", debut);
        if (m == std::string_view::npos)
            break;
        const std::size_t f = chaines.find("</chaine>", m + 2);
        if (f == std::string_view::npos)
            break;
        // Moved past the nine characters of the closing marker before any conversion, so an entry
        // whose conversion throws is skipped and the loop still advances.
        pos = f + 9;
        TFragmentSgml cle(nullptr);
        cle.SetChaineUTF8(std::string(chaines.substr(debut, m - debut)));
        TFragmentSgml texte(nullptr);
        texte.SetChaineUTF8(std::string(chaines.substr(m + 2, f - m - 2)));
        // The line ends must be converted before the text is read out below, since the result is
        // taken from the fragment's state at that moment.
        texte.ConvertirRetoursChariot(RC_CRLF);
        try {
            // Both conversions finish before the entry is added, so an exception from either one
            // cannot leave half an entry in the list.
            r.push_back({cle.GetTexte(1252), texte.GetTexteUTF8()});
        } catch (const std::exception&) {
        }
    }
    return r;
}

} // namespace

TEST(LireEntreesChaines, EveryEntryIsWhatTheFragmentConversionsGive)
{
    std::ifstream f(qztest::sourceDir() / "resources/lang/quarzel-fr.chaines", std::ios::binary);
    std::stringstream programme;
    programme << f.rdbuf();
    // A missing file would read as an empty text, and both readers would then agree on zero
    // entries. This stops the test from passing on nothing.
    ASSERT_GT(programme.str().size(), 1000u);
    // Beside the real module, the samples cover entities in key and text, a doubly encoded
    // ampersand, the three kinds of line end, a key character outside Windows-1252, bytes that are
    // not valid UTF-8, and empty keys and texts.
    const std::string cas[] = {
        programme.str(),
        "<chaine cle=\"A&amp;B&lt;&gt;&quot;\">x &amp;amp; &lt;b&gt; &#233; &quot;q&quot;</chaine>",
        "<chaine cle=\"Lignes\">un\ndeux\r\ntrois\rquatre\n\n</chaine>",
        "<chaine cle=\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\">\xC3\xA9t\xC3\xA9</chaine>",
        "<chaine cle=\"\xC4\x81\">hors de la page</chaine><chaine cle=\"Suivante\">ok</chaine>",
        "<chaine cle=\"\xFF\xFE\">octets</chaine><chaine cle=\"T\">\xC3</chaine>",
        "<chaine cle=\"\"></chaine><chaine cle=\"Vide\"></chaine>",
    };
    for (const std::string& c : cas) {
        // Only the first 60 bytes go into the trace, because the first sample is the whole module
        // file.
        SCOPED_TRACE(c.substr(0, 60));
        const auto attendues = EntreesParFragments(c);
        const auto lues = LireEntreesChaines(c);
        // Must be fatal: the loop below indexes both lists by the size of one.
        ASSERT_EQ(lues.size(), attendues.size());
        for (std::size_t i = 0; i < lues.size(); ++i) {
            EXPECT_EQ(lues[i].Cle, attendues[i].Cle) << i;
            EXPECT_EQ(lues[i].TexteUTF8, attendues[i].TexteUTF8) << i;
        }
    }
}

TEST(TableTraductions, KeyOnlyTranslationsShareTheZeroKeyOthersAreUnique)
{
    TTableTraductions table;
    // Builds an entry with an empty text object. The entry owns that object through a unique_ptr,
    // so it is moved into the table rather than copied.
    auto t = [](std::string cle, int32_t id, TModuleHandle m) {
        TTraduction r;
        r.Cle = std::move(cle);
        r.IdRessource = id;
        r.Module = m;
        r.ChaineUnicode = std::make_unique<TChaineUnicode>();
        return r;
    };
    // Number 0 with module 0 marks an entry known by key only, and several may share that pair.
    // Any other pair has one holder: B takes (5, 1), so C is refused and the count stays at three.
    EXPECT_TRUE(table.Creer(t("A", 0, 0)));
    EXPECT_TRUE(table.Creer(t("A", 0, 0)));
    EXPECT_TRUE(table.Creer(t("B", 5, 1)));
    EXPECT_FALSE(table.Creer(t("C", 5, 1)));
    EXPECT_EQ(table.Nombre(), 3u);
    TTraduction* a = table.ChercherCle("A");
    // B already holds (5, 1), so the request fails and must leave the entry's number at 0. The
    // free pair (6, 1) is then accepted, and looking it up returns the same address: the entry is
    // filed anew without being replaced.
    EXPECT_FALSE(table.AttribuerRessource(*a, 5, 1));
    EXPECT_EQ(a->IdRessource, 0);
    EXPECT_TRUE(table.AttribuerRessource(*a, 6, 1));
    EXPECT_EQ(table.ChercherRessource(6, 1), a);
    // The other entry named A still has the zero pair and must remain reachable through it.
    EXPECT_NE(table.ChercherRessource(0, 0), nullptr);
}

TEST_F(Langues, ConfigLngChoosesTheFirstMatchingLine)
{
    struct Cas {
        const char* config;
        const char* locale;
        const char* attendu; // file name, or "" for none
    };
    // Order decides, not precision: a Defaut line placed first wins over an exact locale after it.
    // Locale names are compared with regard to case, so FR-fr does not match, while the bare
    // language fr does. A line without an equals sign is passed over, and the last line needs no
    // line break.
    const Cas cas[] = {
        {"Defaut=a.chaines\r\nfr-FR=b.chaines\r\n", "fr-FR", "a.chaines"},
        {"fr-FR=b.chaines\r\nDefaut=a.chaines\r\n", "fr-FR", "b.chaines"},
        {"FR-fr=b.chaines\r\nfr=c.chaines", "fr-FR", "c.chaines"},
        {"FR-fr=b.chaines\r\n", "fr-FR", ""},
        {"sans egal\r\nde-DE=d.chaines\r\nDefaut=a.chaines", "fr-FR", "a.chaines"},
        {"", "fr-FR", ""},
    };
    for (const auto& c : cas) {
        // The language state is reset before each case, so the result comes from the Config.lng
        // written below and not from an earlier case.
        ReinitialiserLangues();
        DefinirRepertoireLangues(dossier.path().string());
        ecrire(dossier.path() / "Config.lng", c.config);
        std::string f = TImplChangementDeLangue::FichierModuleLangue(c.locale);
        // The files named here are never created: the call gives the path in the data folder
        // without requiring the file to exist.
        std::string attendu = *c.attendu ? (dossier.path() / c.attendu).string() : std::string();
        EXPECT_EQ(f, attendu) << c.config;
    }
    ReinitialiserLangues();
    DefinirRepertoireLangues(dossier.path().string());
    ecrire(dossier.path() / "Config.lng", "CheminMiseAJour=http://premiere/\r\nDefaut=a\r\n");
    EXPECT_EQ(TImplChangementDeLangue::LireCheminMiseAJour(), "") << "not found on the first line";
    ReinitialiserLangues();
    DefinirRepertoireLangues(dossier.path().string());
    ecrire(dossier.path() / "Config.lng", "Defaut=a\r\nCheminMiseAJour=http://x/y/");
    EXPECT_EQ(TImplChangementDeLangue::LireCheminMiseAJour(), "http://x/y/");
}

TEST_F(Langues, ValidResourceModuleNeedsALanguageModule)
{
    ecrire(dossier.path() / "Config.lng", "fr-FR=absent.chaines\r\n");
    // Config.lng names a file that is not there, which leaves no valid module. The program's own
    // message for 65535 must still be found, since it does not depend on a language module.
    EXPECT_FALSE(ModuleDeRessourcesValide());
    EXPECT_EQ(TraduireRessource(65535, HInstanceProgramme), "Erreur de lecture du flux");

    // The dictionary goes first, then the language state, as in SetUp, so the second half starts
    // afresh with the new Config.lng.
    FinaliserDictionnaire();
    ReinitialiserLangues();
    DefinirRepertoireLangues(dossier.path().string());
    ecrire(dossier.path() / "Config.lng", "fr-FR=present.chaines\r\n");
    module("present.chaines", "<chaine cle=\"X\">x</chaine>");
    EXPECT_TRUE(ModuleDeRessourcesValide());
}

// After a finalisation, a module initialised again keeps one dictionary for
// its lookups rather than building one (reading the whole language module)
// for each. (A freed instance's address is not given again at once under the
// address sanitizer, which the tests run with.)
TEST_F(Langues, AModuleInitialisedAgainKeepsOneDictionaryForItsLookups)
{
    InitialiserModuleTraduction();
    FinaliserModuleTraduction();
    InitialiserModuleTraduction();
    TDictionnaire* premier = DictionnairePartage();
    // Gives back only the hold taken by the lookup above. The initialised module must keep a hold
    // of its own, or the dictionary would be freed here and the next call would build another.
    RelacherDictionnaire();
    TDictionnaire* second = DictionnairePartage();
    RelacherDictionnaire();
    EXPECT_EQ(premier, second) << "the dictionary was freed after one lookup";
}

TEST_F(Langues, TheProgramsOwnFrenchModuleServesAnEmptyDataFolder)
{
    // No Config.lng exists here at all, unlike the case where one names an absent file: the
    // built-in French module then steps in.
    EXPECT_TRUE(ModuleDeRessourcesValide());
    EXPECT_NE(TraduireCleTexte("EcrSvcWPrincipalErreur500"), "");
}

TEST_F(Langues, AModulesTextOutlivesTheModuleAndTheProgramsOwnIsNotCopied)
{
    // The program's own French module: its text is the program's bytes.
    const TTexteModule propre = ChainesDuModule(ModuleRessourcesDe(HInstanceProgramme));
    // A null Contenu means that nothing was copied. The pointer comparison that follows proves it,
    // where comparing the contents would not.
    EXPECT_EQ(propre.Contenu, nullptr);
    EXPECT_EQ(propre.Texte.data(), qzembed::ChainesFrancais.data());
    EXPECT_EQ(propre.Texte.size(), qzembed::ChainesFrancais.size());
    // The program's handle is not itself a language module: it has to go through
    // ModuleRessourcesDe first. An unknown handle gives an empty text too.
    EXPECT_TRUE(ChainesDuModule(HInstanceProgramme).Texte.empty());
    EXPECT_TRUE(ChainesDuModule(12345).Texte.empty());
    ReinitialiserLangues();

    // A module file: its text stays readable after the module is replaced
    // and freed.
    ecrire(dossier.path() / "Config.lng", "fr-FR=un.chaines\r\nen-GB=deux.chaines\r\n");
    module("un.chaines", "<chaine cle=\"Bonjour\">Salut</chaine>");
    module("deux.chaines", "<chaine cle=\"Bonjour\">Hello</chaine>");
    ASSERT_TRUE(TChangementDeLangue::ChangerLangue("fr-FR"));
    TTexteModule un = ChainesDuModule(ModuleRessourcesDe(HInstanceProgramme));
    ASSERT_NE(un.Contenu, nullptr);
    const std::string attendu = "<chaines>\r\n<chaine cle=\"Bonjour\">Salut</chaine></chaines>\r\n";
    EXPECT_EQ(un.Texte, attendu);
    ASSERT_TRUE(TChangementDeLangue::ChangerLangue("en-GB"));
    EXPECT_EQ(TraduireCleTexte("Bonjour"), "Hello");
    // The text is a view into the bytes that Contenu holds, so keeping the whole TTexteModule is
    // what keeps it readable after the switch to en-GB.
    EXPECT_EQ(un.Texte, attendu) << "held after the module was freed";
    ASSERT_EQ(LireEntreesChaines(un.Texte).size(), 1u);
}

namespace {
// Gives a fixed answer in the first phase and counts the calls of both phases, so a test can tell
// who was asked and who was told to switch.
struct Abonne : INotifiableLangue {
    explicit Abonne(bool accepte) : accepte(accepte) {}
    bool PreparerLangue(TModuleHandle) override
    {
        ++preparations;
        return accepte;
    }
    void AppliquerLangue(TModuleHandle) override { ++applications; }
    bool accepte;
    int preparations = 0;
    int applications = 0;
};
} // namespace

TEST_F(Langues, ChangeIsTwoPhasedAndARefusalKeepsTheCurrentTexts)
{
    ecrire(dossier.path() / "Config.lng", "fr-FR=fr.chaines\r\nen-GB=en.chaines\r\nde-DE=vide.chaines\r\n");
    module("fr.chaines", "<chaine cle=\"Bonjour\">Bonjour</chaine>");
    module("en.chaines", "<chaine cle=\"Bonjour\">Hello</chaine>");
    module("vide.chaines", "");
    // While this hold lasts, the shared dictionary takes part in language changes and can refuse
    // them. It is given back at the end of the test.
    DictionnairePartage(); // held for the whole test
    EXPECT_EQ(TraduireCleTexte("Bonjour"), "Bonjour");

    EXPECT_FALSE(TChangementDeLangue::ChangerLangue("de-DE")) << "the dictionary refuses a module without texts";
    EXPECT_EQ(TraduireCleTexte("Bonjour"), "Bonjour");
    EXPECT_FALSE(TChangementDeLangue::ChangerLangue("it-IT")) << "no line applies";

    // The refusing subscriber is registered first, so the refusal comes before the second one is
    // reached. Neither may be told to apply anything, and the texts stay French.
    Abonne refus(false), suivant(true);
    TChangementDeLangue::Abonner(&refus);
    TChangementDeLangue::Abonner(&suivant);
    EXPECT_FALSE(TChangementDeLangue::Abonner(&refus));
    EXPECT_FALSE(TChangementDeLangue::ChangerLangue("en-GB"));
    EXPECT_EQ(refus.preparations, 1);
    EXPECT_EQ(suivant.preparations, 0) << "later subscribers are not asked";
    EXPECT_EQ(TraduireCleTexte("Bonjour"), "Bonjour");

    EXPECT_TRUE(TChangementDeLangue::Desabonner(&refus));
    EXPECT_FALSE(TChangementDeLangue::Desabonner(&refus));
    EXPECT_TRUE(TChangementDeLangue::ChangerLangue("en-GB"));
    EXPECT_EQ(suivant.applications, 1);
    EXPECT_EQ(TraduireCleTexte("Bonjour"), "Hello");
    EXPECT_EQ(TraduireRessource(65535, HInstanceProgramme), "Erreur de lecture du flux")
        << "the program's map is read again for the new language";
    // The list holds the address of a local object, so it has to be taken off before the test
    // returns.
    TChangementDeLangue::Desabonner(&suivant);
    RelacherDictionnaire();
}

TEST_F(Langues, LookupsFromSeveralThreads)
{
    ecrire(dossier.path() / "Config.lng", "Defaut=fr.chaines\r\n");
    module("fr.chaines", "<chaine cle=\"A\">alpha</chaine><chaine cle=\"B\">b\xC3\xAAta</chaine>");
    // Taken before the threads start, so that they share one dictionary instead of each lookup
    // creating and freeing its own.
    DictionnairePartage();
    std::atomic<int> erreurs{0};
    std::vector<std::thread> fils;
    for (int i = 0; i < 4; ++i)
        fils.emplace_back([&, i] {
            for (int n = 0; n < 2000; ++n) {
                // Neighbouring threads ask for opposite pages at the same step: at n = 0, thread 0
                // takes 1252 and thread 1 takes 65001. An answer mixed up between pages shows,
                // because the accented letter is EA in one and C3 AA in the other.
                int page = (n + i) % 2 ? 65001 : 1252;
                std::string b = TraduireCle("B", page);
                if (TraduireCleTexte("A") != "alpha" || b != (page == 65001 ? "b\xC3\xAAta" : "b\xEAta"))
                    ++erreurs;
            }
        });
    for (auto& f : fils)
        f.join();
    EXPECT_EQ(erreurs, 0);
    RelacherDictionnaire();
}

namespace {
// The literal keys of the calls that look a text up by key.
std::vector<std::string> clesAppelees(const std::string& code)
{
    std::vector<std::string> cles;
    for (std::string_view fonction : {"TraduireCleTexte(", "TraduireCle(", "TexteCle("})
        for (std::size_t p = code.find(fonction); p != std::string::npos; p = code.find(fonction, p + 1)) {
            // The match is only the tail of a longer identifier, not a call of this function.
            if (p > 0 && (std::isalnum(static_cast<unsigned char>(code[p - 1])) || code[p - 1] == '_'))
                continue;
            std::size_t q = p + fonction.size() - 1;
            ++q;
            while (q < code.size() && std::isspace(static_cast<unsigned char>(code[q])))
                ++q;
            // The key is a variable or an expression, which a text scan cannot resolve.
            if (q >= code.size() || code[q] != '"')
                continue;
            std::size_t fin = ++q;
            while (fin < code.size() && (std::isalnum(static_cast<unsigned char>(code[fin])) || code[fin] == '_'))
                ++fin;
            // Kept only if letters, digits and underscores run right up to the closing quote, and
            // at least one is there. For TexteCle( "Abc") starting at 0, the parenthesis is at 8,
            // the key starts at 11 and ends before 14, giving Abc. Keys with dots or escapes are
            // left out.
            if (fin < code.size() && code[fin] == '"' && fin > q)
                cles.push_back(code.substr(q, fin - q));
        }
    return cles;
}
} // namespace

// Every key the program looks up by name has a French text.
TEST(TextesDuProgramme, EveryKeyUsedInTheCodeHasAFrenchText)
{
    namespace fs = std::filesystem;
    fs::path racine = qztest::sourceDir();
    std::ifstream f(racine / "resources/lang/quarzel-fr.chaines", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::set<std::string> connues;
    for (auto& e : LireEntreesChaines(s.str())) {
        EXPECT_FALSE(e.TexteUTF8.empty()) << e.Cle;
        connues.insert(e.Cle);
    }
    std::vector<std::string> manquantes;
    // The tests folder is not listed, so the made-up keys used here are not demanded of the French
    // module.
    for (const char* dossier : {"runtime", "datastore", "localisation", "messaging", "dataclient", "model",
                                "webservice", "ui", "shell"}) {
        if (!fs::exists(racine / dossier))
            continue;
        for (auto& entree : fs::recursive_directory_iterator(racine / dossier)) {
            auto ext = entree.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream source(entree.path());
            std::stringstream texte;
            texte << source.rdbuf();
            std::string code = texte.str();
            for (const std::string& cle : clesAppelees(code))
                if (!connues.count(cle))
                    manquantes.push_back(cle + " (" + entree.path().filename().string() + ")");
        }
    }
    EXPECT_TRUE(manquantes.empty()) << ::testing::PrintToString(manquantes);
}

namespace {
// Answers one HTTP request on loopback with a fixed answer, on its own thread.
class ServeurUneReponse {
public:
    explicit ServeurUneReponse(std::string reponse) : reponse_(std::move(reponse))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The port was left at 0, so the system picks a free one at bind. Reading the address back
        // is the way to learn which.
        socklen_t l = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 1);
        // Started last, when the socket already listens and the answer is stored, so a client can
        // connect as soon as the constructor returns.
        fil_ = std::thread([this] {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            char tampon[4096];
            std::string requete;
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers, or until the peer closes or an error occurs.
            while (requete.find("\r\n\r\n") == std::string::npos) {
                auto n = ::recv(c, tampon, sizeof tampon, 0);
                if (n <= 0)
                    break;
                requete.append(tampon, static_cast<std::size_t>(n));
            }
            // Stored before the answer is sent, so the request is already recorded when the client
            // gets its reply.
            requeteRecue = requete;
            ::send(c, reponse_.data(), reponse_.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~ServeurUneReponse()
    {
        ::shutdown(fd_, SHUT_RDWR);
        // The shutdown above wakes an accept that is still waiting, so the join returns even when
        // no request ever came. The socket is closed only after the thread has stopped using it.
        fil_.join();
        ::close(fd_);
    }
    std::string prefixe() const { return "http://127.0.0.1:" + std::to_string(port_) + "/langues/"; }
    std::string requeteRecue;

private:
    std::string reponse_;
    int fd_ = -1;
    int port_ = 0;
    std::thread fil_;
};

std::string lire(const std::filesystem::path& nom)
{
    std::ifstream f(nom, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
} // namespace

TEST_F(Langues, DownloadedModulesReplaceTheFileOnlyWhenComplete)
{
    qztest::ensureCoreApplication();
    const std::string ancien = "<chaine cle=\"V\">ancien</chaine>";
    const std::string nouveau = "<chaine cle=\"V\">nouveau</chaine>";
    struct Cas {
        std::string reponse;
        bool remplace;
    };
    // Only the first answer may replace the file. The others are an HTML page of the right length,
    // a module without a stated length, one cut short of its stated 500 bytes, a good body under
    // status 404, and a complete text that is no module.
    const Cas cas[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(nouveau.size()) + "\r\n\r\n" + nouveau, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n<!DOCTYPE html>", false},
        {"HTTP/1.1 200 OK\r\n\r\n" + nouveau, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + nouveau, false},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(nouveau.size()) + "\r\n\r\n" + nouveau, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nrien", false},
    };
    DefinirMiseAJourAutorisee(true);
    for (const auto& c : cas) {
        // Written again for each case, because an accepted download replaces it. The server is
        // also new each time, as it answers only once.
        ecrire(dossier.path() / "m.chaines", ancien);
        ServeurUneReponse serveur(c.reponse);
        TModuleDeRessources module((dossier.path() / "m.chaines").string());
        EXPECT_EQ(module.MettreAJour(serveur.prefixe()), c.remplace) << c.reponse;
        EXPECT_EQ(lire(dossier.path() / "m.chaines"), c.remplace ? nouveau : ancien) << c.reponse;
        EXPECT_FALSE(std::filesystem::exists(dossier.path() / "m.chaines.tmp"));
        // The request is made of the prefix and the bare file name, without the local folder.
        EXPECT_NE(serveur.requeteRecue.find("GET /langues/m.chaines "), std::string::npos);
        EXPECT_NE(serveur.requeteRecue.find("Module de traduction Ostral Logiciels"), std::string::npos);
    }
    // A module the disk refuses part-way leaves the old file.
    {
        ecrire(dossier.path() / "m.chaines", ancien);
        ServeurUneReponse serveur("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(nouveau.size()) + "\r\n\r\n" +
                                  nouveau);
        TModuleDeRessources module((dossier.path() / "m.chaines").string());
        // Five bytes short of the new module, so the write fails near its end. It must come after
        // the old file is written: that text is only one byte shorter than the new one and would
        // exceed the limit too.
        qztest::FileSizeLimit limite(nouveau.size() - 5);
        EXPECT_FALSE(module.MettreAJour(serveur.prefixe()));
    }
    EXPECT_EQ(lire(dossier.path() / "m.chaines"), ancien);
    EXPECT_FALSE(std::filesystem::exists(dossier.path() / "m.chaines.tmp"));
    DefinirMiseAJourAutorisee(false);
    // This server should receive no request, so its thread is still waiting in accept when the
    // destructor runs.
    ServeurUneReponse inutile("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    TModuleDeRessources module((dossier.path() / "m.chaines").string());
    EXPECT_FALSE(module.MettreAJour(inutile.prefixe())) << "downloads are off by default";
}

// The title of the progress of set deletions: its key holds dots, which the
// scan above does not take for a key.
TEST(TextesDuProgramme, TheProgressOfSetDeletionsHasItsFrenchText)
{
    std::ifstream f(std::filesystem::path(qztest::sourceDir()) / "resources/lang/quarzel-fr.chaines",
                    std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // Stays empty if the key is absent, so the comparison below also fails for a missing entry.
    std::string texte;
    for (auto& e : LireEntreesChaines(s.str()))
        if (e.Cle == "SupConstTraitement_en_cours_...7")
            texte = e.TexteUTF8;
    EXPECT_EQ(texte, "Traitement en cours ...");
}
