// The operation codes come from one list: the table units' headers and the
// list's constants can be included together, and every code of the list is
// named by NomTraitement as the list says.
#include "dataclient/CodesTraitement.h"
#include "dataclient/SupTraitement.h"
#include "localisation/Traduction.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDomaineCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupMemoCours.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationCours.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string traducteurEssai(std::string_view cle)
{
    if (cle == "SupTraitementInconnu")
        return "Inconnu %d";
    return "<" + std::string(cle) + ">";
}

struct Traducteur {
    Traducteur() { precedent = DefinirTraducteurCle(&traducteurEssai); }
    ~Traducteur() { DefinirTraducteurCle(precedent); }
    TypeTraducteurCle precedent;
};

struct Entree {
    uint32_t Code;     // the list's value
    uint32_t Constante; // the constant of the same name (the value for a key)
    std::string Attendu;
};

// The list, read a second time here; a constant is referred to by its name,
// so a unit that declared it again with another value would not compile.
const std::vector<Entree>& Liste()
{
    static const std::vector<Entree> liste = {
#define QZ_OPERATION(nom, code) {code, nom, #nom},
#define QZ_OPERATION_CLE(code, cle) {code, code, "<" cle ">"},
#define QZ_OPERATION_SANS_NOM(nom, code) {code, nom, "Inconnu " + std::to_string(static_cast<int32_t>(code))},
#define QZ_OPERATION_NOMMEE(nom, code, cle) {code, nom, "<" cle ">"},
#include "dataclient/CodesTraitement.inc"
    };
    return liste;
}

TEST(CodesTraitement, EveryCodeOfTheListIsNamedByTheNameTable)
{
    Traducteur t;
    std::set<uint32_t> codes;
    for (const Entree& e : Liste()) {
        EXPECT_EQ(e.Code, e.Constante) << e.Attendu;
        EXPECT_EQ(e.Attendu, NomTraitement(e.Code)) << std::hex << e.Code;
        EXPECT_EQ(0x80000000u, e.Code & 0xFF000000u) << e.Attendu;
        EXPECT_TRUE(codes.insert(e.Code).second) << "twice: " << e.Attendu;
    }
    std::size_t nombre = 0;
    const TypeNomTraitement* table = TableNomsTraitements(nombre);
    EXPECT_EQ(521u, nombre);
    EXPECT_EQ(522u, Liste().size()); // the table and the one code it does not name
    for (std::size_t i = 0; i < nombre; ++i)
        EXPECT_TRUE(codes.count(table[i].Code)) << std::hex << table[i].Code;
}

TEST(CodesTraitement, TheUnitsUseTheListsConstants)
{
    Traducteur t;
    const std::vector<std::pair<uint32_t, std::string>> cas = {
        {CM_CREER_LIEU, "CM_CREER_LIEU"},
        {CM_SUPPRIMER_TOUS_LES_LIEUX, "CM_SUPPRIMER_TOUS_LES_LIEUX"},
        {CM_MODIFIER_JOURSOUVRES, "CM_MODIFIER_JOURSOUVRES"},
        {CM_MODIFIER_HORAIRELIBELLEHEURE, "CM_MODIFIER_HORAIRELIBELLEHEURE"},
        {CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION, "CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION"},
        {CM_MODIFIER_PREMIEREDATE, "CM_MODIFIER_PREMIEREDATE"},
        {CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES, "CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES"},
        {CM_MODIFIER_PARAMETRESARCHIVAGESERVEUR, "CM_MODIFIER_PARAMETRESARCHIVAGESERVEUR"},
        // Pushed by the base parameters, absent from the name table.
        {CM_MODIFIER_OPTION_AFFICHAGE_HTML, "Inconnu -2147417087"},
        // Named by a dictionary text.
        {CM_VALEURS_PAR_DEFAUT_COURS, "<SupTraitementCreation>"},
        {CM_SUPPRIMER_ENSEMBLE_COURS, "<SupTraitementSuppression>"},
        {CM_MODIFIER_PERIODE_COURS, "<SupTraitementModificationPeriode>"},
        {CM_CREER_MEMO, "<SupTraitementCreationMemo>"},
        {CM_SUPPRIMER_PROTECTIONS_DE_RESSOURCE, "<SupTraitementSuppressionAccesLimite>"},
    };
    for (const auto& [code, nom] : cas)
        EXPECT_EQ(nom, NomTraitement(code)) << std::hex << code;
    EXPECT_EQ(0x80290001u, CM_CREER_LIEU);
    EXPECT_EQ(0x80010401u, CM_MODIFIER_OPTION_AFFICHAGE_HTML);
    EXPECT_EQ(0x80190000u, CM_VALEURS_PAR_DEFAUT_COURS);
    EXPECT_EQ(static_cast<int32_t>(CM_CHANGEMENT_VERSION), TraitementConversionCours);
}

// No source file writes a code of the list again as a constant of its own,
// under the list's name or another: a copy would not follow the list.
TEST(CodesTraitement, NoSourceFileDeclaresACodeOfTheListAgain)
{
    std::set<uint32_t> codes;
    for (const Entree& e : Liste())
        codes.insert(e.Code);
    // A code of the list written in a declaration of a constant (constexpr
    // or const, static or not, of any integer type, alone or beside other
    // names): the statement that holds it, then the name given that value.
    const std::regex constante(R"(\b(?:constexpr|const)\b)");
    const std::regex nom(R"((\w+)\s*=\s*(?:static_cast<[\w:\s]+>\(|\(?[\w:]+\)?\s*\(?)?$)");
    const auto hexa = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::vector<std::string> copies;
    namespace fs = std::filesystem;
    for (const char* dossier : {"dataclient", "model", "webservice", "shell", "messaging", "runtime", "datastore"}) {
        const fs::path racine = qztest::sourceDir() / dossier;
        ASSERT_TRUE(fs::is_directory(racine)) << racine;
        for (const auto& f : fs::recursive_directory_iterator(racine)) {
            const std::string ext = f.path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream texte;
            texte << in.rdbuf();
            const std::string s = texte.str();
            for (size_t p = s.find('0'); p != std::string::npos && p + 10 <= s.size(); p = s.find('0', p + 1)) {
                // A literal of eight hexadecimal digits, not the end of a longer word.
                const bool mot = p > 0 && (std::isalnum(static_cast<unsigned char>(s[p - 1])) || s[p - 1] == '_');
                if (mot || (s[p + 1] != 'x' && s[p + 1] != 'X') || !std::all_of(&s[p + 2], &s[p + 10], hexa) ||
                    (p + 10 < s.size() && hexa(s[p + 10])))
                    continue;
                if (!codes.count(static_cast<uint32_t>(std::stoul(s.substr(p + 2, 8), nullptr, 16))))
                    continue;
                const size_t fin = s.find_last_of(";{}", p);
                const size_t debut = fin == std::string::npos ? 0 : fin + 1;
                const std::string instruction = s.substr(debut, p - debut);
                std::smatch m;
                if (std::regex_search(instruction, constante) && std::regex_search(instruction, m, nom))
                    copies.push_back(fs::relative(f.path(), qztest::sourceDir()).string() + ": " + m[1].str());
            }
        }
    }
    EXPECT_TRUE(copies.empty()) << ::testing::PrintToString(copies);
}

} // namespace
