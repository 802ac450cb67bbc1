// Operation codes: the name table checked entry by entry from data, the
// stack's growth and shrink steps, and the guard.
#include "Support.h"

#include "dataclient/CodesTraitement.h"
#include "dataclient/SupTraitement.h"
#include "localisation/Traduction.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// Brackets mark a text that went through the translator, so a translated key cannot pass for a
// literal name. The unknown key alone yields a format with a place for the code.
std::string traducteurEssai(std::string_view cle)
{
    if (cle == "SupTraitementInconnu")
        return "Inconnu %d";
    return "<" + std::string(cle) + ">";
}

// Installs the test translator and puts the previous one back on destruction, even when an ASSERT
// leaves the test early.
struct Traducteur {
    Traducteur() { precedent = DefinirTraducteurCle(&traducteurEssai); }
    ~Traducteur() { DefinirTraducteurCle(precedent); }
    TypeTraducteurCle precedent;
};

using Traitements = nbtest::Environnement;

TEST_F(Traitements, EveryEntryOfTheNameTableFromData)
{
    Traducteur t;
    std::ifstream in(QZ_DATACLIENT_FIXTURES "/noms_traitements.txt");
    ASSERT_TRUE(in);
    std::string ligne;
    int noms = 0, cles = 0;
    std::set<std::string> clesDistinctes;
    while (std::getline(in, ligne)) {
        std::istringstream l(ligne);
        std::string code, genre, texte;
        l >> code >> genre >> texte;
        // Each line of the data file holds a hexadecimal code, a kind and a text.
        const auto c = static_cast<uint32_t>(std::stoul(code, nullptr, 16));
        if (genre == "name") {
            ++noms;
            EXPECT_EQ(texte, NomTraitement(c)) << code;
        } else {
            ++cles;
            clesDistinctes.insert(texte);
            EXPECT_EQ("<" + texte + ">", NomTraitement(c)) << code;
        }
    }
    EXPECT_EQ(412, noms);
    EXPECT_EQ(109, cles);
    // The text for unknown codes is looked up by a key too, so it is added to the distinct keys
    // before they are counted.
    clesDistinctes.insert("SupTraitementInconnu");
    EXPECT_EQ(47u, clesDistinctes.size());
    std::size_t n = 0;
    TableNomsTraitements(n);
    // The 412 names and 109 keys read from the file add up to 521, so the table has no entry that
    // the file misses.
    EXPECT_EQ(521u, n);
}

TEST_F(Traitements, NamedCasesAndUnknownCodes)
{
    Traducteur t;
    EXPECT_EQ("CM_CREER_CIVILITE", NomTraitement(CM_CREER_CIVILITE));
    EXPECT_EQ(0x80060100u, CM_CREER_CIVILITE);
    // Two different codes may share one key, and so one text.
    EXPECT_EQ("<SupTraitementCreation>", NomTraitement(0x80190000));
    EXPECT_EQ("<SupTraitementCreation>", NomTraitement(0x80190100));
    EXPECT_EQ("CM_CREER_LIEU", NomTraitement(0x80290001));
    EXPECT_EQ("CM_MODIFIER_PARAMETRESEXPORTAUTOVESPARO", NomTraitement(0x80010C00));
    // The code is shown as a signed 32-bit number: 0x80010401 is 2147550209, less 4294967296 gives
    // -2147417087.
    EXPECT_EQ("Inconnu -2147417087", NomTraitement(0x80010401));
    EXPECT_EQ("Inconnu 0", NomTraitement(0));
    EXPECT_EQ("Inconnu -1", NomTraitement(0xFFFFFFFF));
}

TEST_F(Traitements, UnknownCodeWithoutDictionaryOrWithABadTranslation)
{
    EXPECT_EQ("Traitement inconnu (-2147417087)", NomTraitement(0x80010401));
    // Two string places cannot take the single integer code, so the built-in text is used instead.
    auto mauvais = [](std::string_view) -> std::string { return "%s %s"; };
    TypeTraducteurCle precedent = DefinirTraducteurCle(mauvais);
    EXPECT_EQ("Traitement inconnu (5)", NomTraitement(5));
    DefinirTraducteurCle(precedent);
}

TEST_F(Traitements, StackKeepsTheOutermostCode)
{
    EXPECT_EQ(0u, TraitementCourant());
    // Pushing returns the new depth, while the current code stays the first one pushed until that
    // one is popped.
    EXPECT_EQ(1u, EmpilerTraitement(0x80060100));
    EXPECT_EQ(2u, EmpilerTraitement(0x80060000));
    EXPECT_EQ(0x80060100u, TraitementCourant());
    DepilerTraitement();
    EXPECT_EQ(0x80060100u, TraitementCourant());
    DepilerTraitement();
    EXPECT_EQ(0u, TraitementCourant());
    DepilerTraitement(); // empty: ignored
    EXPECT_EQ(0u, ProfondeurTraitements());
}

TEST_F(Traitements, StorageGrowsAndShrinksByFifty)
{
    // 151 codes need a fourth block of 50, hence 200 places.
    for (int i = 0; i < 151; ++i)
        EmpilerTraitement(0x80000000u + i);
    EXPECT_EQ(200u, CapaciteTraitements());
    // At depth 100 the 200 places are kept; one more pop, to 99, releases a block. This gap
    // prevents growing and shrinking in turn around one depth.
    for (int i = 0; i < 51; ++i)
        DepilerTraitement();
    EXPECT_EQ(200u, CapaciteTraitements());
    DepilerTraitement();
    EXPECT_EQ(150u, CapaciteTraitements());
    EXPECT_EQ(99u, ProfondeurTraitements());
    EXPECT_EQ(0x80000000u, TraitementCourant());
}

TEST_F(Traitements, GuardPopsOnException)
{
    try {
        // Unwinding destroys the inner guard, then the outer one, so the stack is empty when the
        // handler ends.
        TGardeTraitement externe(CM_CREER_MATIERE);
        TGardeTraitement interne(CM_MODIFIER_MATIERE);
        EXPECT_EQ(CM_CREER_MATIERE, TraitementCourant());
        throw std::runtime_error("echec");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(0u, ProfondeurTraitements());
    EXPECT_EQ(0u, TraitementCourant());
}

} // namespace

// The program's language module has a French text for every key of the
// name table.
TEST_F(Traitements, EveryKeyOfTheNameTableHasAFrenchText)
{
    // No test translator is installed here: the texts come from the language module itself.
    std::size_t nombre = 0;
    const TypeNomTraitement* table = TableNomsTraitements(nombre);
    std::vector<std::string> manquantes;
    for (std::size_t i = 0; i < nombre; ++i)
        if (table[i].EstCle && TraduireCleTexte(table[i].Texte).empty())
            manquantes.push_back(table[i].Texte);
    EXPECT_TRUE(manquantes.empty()) << ::testing::PrintToString(manquantes);
    EXPECT_EQ(NomTraitement(0x80190000u), "Cr\xE9" "ation");
}
