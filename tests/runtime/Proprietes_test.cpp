/*
 * Checks a tree of named, tagged values reached by dotted paths, and the binary block that saves
 * and reloads it. The tests fill a TProprietes with Definir or Ajouter, fetch values into a
 * TypeValeurPropriete with Lire, and compare whole trees with Egale. A block is the text TLVtlv
 * and a four-byte count, then for each entry a length-prefixed name, a tag byte and a sized value;
 * a nested tree is a whole block in place of the size and value. LireTLV empties its target, fills
 * it entry by entry and returns how many entries it skipped at that level. Damaged structure
 * raises an exception instead.
 */
#include "runtime/Proprietes.h"
#include "runtime/SauvegardeurTLV.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Takes the bytes as integers so that zeros and values above 127 can be listed directly; a string
// built from a plain literal would stop at the first zero.
std::string octets(std::initializer_list<int> l)
{
    std::string s;
    for (int b : l)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST(Proprietes, DottedPathsCreateAndFindNestedTrees)
{
    TProprietes p;
    // The missing trees a and a.b are created on the way to c.
    p.Definir("a.b.c", ValeurDeEntier(3));
    EXPECT_TRUE(p.Existe("a.b"));
    TypeValeurPropriete v;
    p.Lire("a.b", v);
    EXPECT_EQ(v.Tag, tvProprietes);
    EXPECT_EQ(v.Possede, 1);
    p.Lire("A.B.C", v); // names ignore case
    EXPECT_EQ(ValeurEnEntier(v), 3);
    // Counts the top level only: a is one entry, whatever lies beneath it.
    EXPECT_EQ(p.Nombre(), 1);

    p.Definir("a.", ValeurDeChaine("x")); // a final "." is the name a
    p.Lire("a", v);
    EXPECT_EQ(ValeurEnChaine(v), "x");
    // Defining a as a string replaced the tree that was there, and everything below it went too.
    EXPECT_FALSE(p.Existe("a.b"));

    try {
        p.Definir(".a", ValeurDeEntier(1));
        FAIL();
    } catch (const EExceptionProprietePathInvalide& e) {
        EXPECT_EQ(e.message(), "S\xE9parateur \".\" mal plac\xE9 dans \".a\"");
    }
}

TEST(Proprietes, PathThroughAValueThatIsNotATree)
{
    TProprietes p;
    p.Ajouter("x", ValeurDeEntier(1));
    TypeValeurPropriete v;
    try {
        p.Chercher("x.y", v);
        FAIL();
    } catch (const EExceptionProprietePathInvalide& e) {
        EXPECT_EQ(e.message(), "Path invalide : sous-propri\xE9t\xE9 de type 0 et non 6 (tvProprietes)");
    }
    // Existe answers false when the path runs through a plain value, while Chercher, Ajouter and
    // Supprimer raise for the same path.
    EXPECT_FALSE(p.Existe("x.y"));
    EXPECT_THROW(p.Ajouter("x.y", ValeurDeEntier(2)), EExceptionProprietePathInvalide);
    EXPECT_THROW(p.Supprimer("x.y"), EExceptionProprietePathInvalide);
    try {
        p.Lire("z", v);
        FAIL();
    } catch (const EExceptionProprieteInexistante& e) {
        // The literal is split because a hex escape takes in all the hex digits that follow:
        // without the break, the next e would become part of \xE9.
        EXPECT_EQ(e.message(), "Propri\xE9t\xE9 non trouv\xE9" "e : z");
    }
    std::string nom;
    try {
        // With one entry the valid index is 0, so 1 is already out of range.
        p.Element(1, nom, v);
        FAIL();
    } catch (const EExceptionProprieteInexistante& e) {
        EXPECT_EQ(e.message(), "Index propri\xE9t\xE9 hors limites (1)");
    }
}

TEST(Proprietes, AddRefusesDuplicatesDefineReplaces)
{
    TProprietes p;
    p.Ajouter("Nom", ValeurDeChaine("un"));
    EXPECT_THROW(p.Ajouter("NOM", ValeurDeChaine("deux")), EListError);
    // Definir finds the entry without regard to case and replaces its value, so the count stays at
    // 1 where Ajouter refused.
    p.Definir("nom", ValeurDeChaine("trois"));
    TypeValeurPropriete v;
    p.Lire("Nom", v);
    EXPECT_EQ(ValeurEnChaine(v), "trois");
    EXPECT_EQ(p.Nombre(), 1);
    try {
        ValeurEnEntier(v);
        FAIL();
    } catch (const EExceptionProprieteTypeMismatch& e) {
        // The message gives the tags: 0 is the integer that was asked for, 4 the string that was
        // found.
        EXPECT_EQ(e.message(), "Type mismatch : 0 attendu 4 trouv\xE9");
    }
    // A string value ends at its first zero byte: of the five bytes passed, "ab" remains. Data
    // with embedded zeros has to be stored as a block.
    EXPECT_EQ(ValeurDeChaine(std::string("ab\0cd", 5)).Chaine, "ab");
}

TEST(Proprietes, SortedOrderCopyAndRemoval)
{
    TProprietes p;
    for (const char* n : {"delta", "Alpha", "charlie", "bravo"})
        p.Ajouter(n, ValeurDeBooleen(true));
    std::string nom;
    TypeValeurPropriete v;
    std::vector<std::string> noms;
    for (int i = 0; i < p.Nombre(); ++i) {
        p.Element(i, nom, v);
        noms.push_back(nom);
    }
    // Element walks the entries in name order, whatever order they were added in.
    EXPECT_EQ(noms, (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));

    p.Definir("bloc", ValeurDeBloc(octets({1, 2, 3})));
    p.Definir("sous.x", ValeurDeEntier(1));
    auto copie = p.Copier();
    // Equality covers nested trees and blocks, not just the top-level names.
    EXPECT_TRUE(copie->Egale(p));
    copie->Definir("sous.x", ValeurDeEntier(2)); // the copy's nested tree is its own
    p.Lire("sous.x", v);
    EXPECT_EQ(ValeurEnEntier(v), 1);

    // A record read from a tree and stored again does not share its tree.
    p.Lire("sous", v);
    // Storing the value again must copy the tree it refers to. If both names shared one tree,
    // setting autre.x to 9 would also change sous.x.
    p.Ajouter("autre", v);
    p.Definir("autre.x", ValeurDeEntier(9));
    p.Lire("sous.x", v);
    EXPECT_EQ(ValeurEnEntier(v), 1);

    TypeValeurPropriete retire;
    EXPECT_TRUE(p.Supprimer("sous", &retire));
    // The removed tree is handed to the caller through retire and can still be read, although
    // Possede is 0. That flag therefore does not mean that there is no tree.
    EXPECT_EQ(retire.Possede, 0);
    ASSERT_NE(ValeurEnProprietes(retire), nullptr);
    EXPECT_TRUE(ValeurEnProprietes(retire)->Existe("x"));
    EXPECT_FALSE(p.Existe("sous"));
    // Removing a missing name returns false; it does not raise, unlike a path that runs through a
    // plain value.
    EXPECT_FALSE(p.Supprimer("sous"));
}

TEST(SauvegardeurTLV, SingleEntryBytes)
{
    TProprietes p;
    p.Ajouter("n", ValeurDeEntier(5));
    std::string s;
    TSauvegardeurTLV::EcrireTLV(&p, s);
    // Six header bytes, the count 1, the name length 1, the letter n, tag 0, size 4 and the value
    // 5: 6 + 4 + 4 + 1 + 1 + 4 + 4 = 24 bytes.
    EXPECT_EQ(s, octets({0x54, 0x4C, 0x56, 0x74, 0x6C, 0x76, 1, 0, 0, 0, 1, 0, 0, 0, 0x6E, 0, 4, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(s.size(), 24u);
    // A null tree writes nothing at all, not even a header, and leaves the string as it was.
    TSauvegardeurTLV::EcrireTLV(nullptr, s);
    EXPECT_EQ(s.size(), 24u);
}

TEST(SauvegardeurTLV, NestedRoundTripWithEveryTag)
{
    TProprietes p;
    p.Definir("entier", ValeurDeEntier(-7));
    p.Definir("cardinal", ValeurDeCardinal(0xFFFFFFF0u));
    p.Definir("i64", ValeurDeInt64(-1234567890123LL));
    // The top bit is set, so a detour through a signed or floating type would show in the
    // comparison.
    p.Definir("q64", ValeurDeQWord(0x8000000000000001ULL));
    p.Definir("ext", ValeurDeExtended({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    p.Definir("texte", ValeurDeChaine("caf\xE9"));
    p.Definir("vide", ValeurDeChaine(""));
    p.Definir("oui", ValeurDeBooleen(true));
    p.Definir("non", ValeurDeBooleen(false));
    std::array<uint8_t, 32> fixe{};
    for (int i = 0; i < 32; ++i)
        fixe[i] = static_cast<uint8_t>(i * 7);
    p.Definir("fixe", ValeurDeBlocFixe(fixe));
    // The zeros inside the block must survive, unlike those in a string value.
    p.Definir("bloc", ValeurDeBloc(octets({0, 1, 0, 255})));
    p.Definir("impression.marges.haut", ValeurDeEntier(10));
    p.Definir("impression.marges.bas", ValeurDeEntier(12));
    p.Definir("impression.titre", ValeurDeChaine("Emploi du temps"));
    // A null nested tree has to be written as something that reads back as equal.
    p.Definir("impression.vide", ValeurDeProprietes(nullptr));

    std::string s;
    TSauvegardeurTLV::EcrireTLV(&p, s);
    TProprietes lu;
    lu.Definir("ancien", ValeurDeEntier(1)); // emptied by the read
    size_t position = 0;
    // The result 0 means that no entry was skipped.
    EXPECT_EQ(TSauvegardeurTLV::LireTLV(lu, s, position), 0);
    EXPECT_EQ(position, s.size());
    EXPECT_TRUE(lu.Egale(p));
    EXPECT_FALSE(lu.Existe("ancien"));

    std::string encore;
    TSauvegardeurTLV::EcrireTLV(&lu, encore);
    // Names are kept in sorted order, so equal trees give identical bytes even though lu was
    // filled in another order than p.
    EXPECT_EQ(encore, s);
}

TEST(SauvegardeurTLV, UnknownTagsAndOtherSizesAreSkipped)
{
    std::string s = octets({'T', 'L', 'V', 't', 'l', 'v', 4, 0, 0, 0});
    // Tag 0 expects four bytes. The announced size still lets the reader step over the eight and
    // stay aligned on the next entry.
    s += octets({1, 0, 0, 0, 'a', 0, 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}); // tag 0, size 8
    s += octets({1, 0, 0, 0, 'b', 12, 3, 0, 0, 0, 9, 9, 9});               // tag 12
    s += octets({1, 0, 0, 0, 'c', 6, 'T', 'L', 'V', 't', 'l', 'v', 1, 0, 0, 0,
                 1, 0, 0, 0, 'z', 200, 0, 0, 0, 0});                      // nested, tag 200 size 0
    s += octets({3, 0, 0, 0, 'd', '.', 'e', 5, 1, 0, 0, 0, 1});            // dotted name
    TProprietes p;
    // The two skipped entries are a and b. The one with tag 200 inside c is skipped as well but
    // does not add to the result, so a caller cannot rely on 0 to mean that nothing was lost
    // deeper down.
    EXPECT_EQ(TSauvegardeurTLV::LireTLV(p, s), 2);
    EXPECT_FALSE(p.Existe("a"));
    EXPECT_FALSE(p.Existe("b"));
    EXPECT_TRUE(p.Existe("c"));
    TypeValeurPropriete v;
    p.Lire("c", v);
    EXPECT_EQ(ValeurEnProprietes(v)->Nombre(), 0);
    // A dotted name in a block is treated as a path: it creates the tree d holding e.
    p.Lire("d.e", v);
    EXPECT_TRUE(ValeurEnBooleen(v));
}

TEST(SauvegardeurTLV, BadInputRaises)
{
    TProprietes p;
    try {
        TSauvegardeurTLV::LireTLV(p, octets({'T', 'L', 'V', 'x', 0x01, 0xFF, 0, 0, 0, 0}));
        FAIL();
    } catch (const EExceptionSauvegardeurTLV& e) {
        // The message shows the six bytes read in hex, which keeps unprintable ones visible: T L V
        // x 01 FF gives 544C567801FF.
        EXPECT_EQ(e.message(), "Header \"TLVtlv\" non respect\xE9, trouv\xE9 $544C567801FF");
    }
    const std::string entete = "TLVtlv";
    struct Cas {
        std::string donnees;
        std::string message;
    } cas[] = {
        {entete + octets({0xFF, 0xFF, 0xFF, 0xFF}), "Corruption : header indique -1 propri\xE9t\xE9s"},
        {entete + octets({1, 0, 0, 0, 0, 0, 0, 0}), "Corruption : nom de propri\xE9t\xE9 vide"},
        {entete + octets({1, 0, 0, 0, 1, 0, 0, 0, 'a', 4, 0xFF, 0xFF, 0xFF, 0xFF}),
         "Corruption : taille de propri\xE9t\xE9 vide"},
    };
    for (const Cas& c : cas) {
        try {
            // Counts and sizes are read as signed: FF FF FF FF becomes -1 and is refused as
            // corruption before it is used.
            TSauvegardeurTLV::LireTLV(p, c.donnees);
            ADD_FAILURE() << c.message;
        } catch (const EExceptionSauvegardeurTLV& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Truncated anywhere, and sizes far beyond the input: a read error,
    // nothing allocated for the announced size.
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, "TLV"), EReadError);
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, entete + octets({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})), EReadError);
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, entete + octets({1, 0, 0, 0, 1, 0, 0, 0, 'a', 8, 0xF0, 0xFF, 0xFF,
                                                               0x7F})),
                 EReadError);
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, entete + octets({0xFF, 0xFF, 0xFF, 0x7F})), EReadError);
    // A duplicate name in the block.
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, entete + octets({2, 0, 0, 0, 1, 0, 0, 0, 'a', 5, 1, 0, 0, 0, 1,
                                                               1, 0, 0, 0, 'A', 5, 1, 0, 0, 0, 0})),
                 EListError);

    // What was read before the failure stays.
    std::string partiel = entete + octets({2, 0, 0, 0, 1, 0, 0, 0, 'a', 5, 1, 0, 0, 0, 1, 1, 0});
    // The second entry stops after two of the four bytes of its name length.
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, partiel), EReadError);
    // After an exception the target holds neither its old contents nor the full block, so a caller
    // that needs the old tree must read into a separate one.
    EXPECT_TRUE(p.Existe("a"));
}

TEST(SauvegardeurTLV, NestingIsBounded)
{
    // Builds niveaux blocks one inside the other: the outer ones hold a single nested entry and
    // the innermost is empty. With niveaux at 1 the result is just the empty block.
    auto imbrique = [](int niveaux) {
        std::string s;
        for (int i = 1; i < niveaux; ++i)
            s += octets({'T', 'L', 'V', 't', 'l', 'v', 1, 0, 0, 0, 1, 0, 0, 0, 'n', 6});
        s += octets({'T', 'L', 'V', 't', 'l', 'v', 0, 0, 0, 0});
        return s;
    };
    TProprietes p;
    // The limit counts the outermost block, so exactly kProfondeurMax levels are accepted and one
    // more is refused.
    EXPECT_EQ(TSauvegardeurTLV::LireTLV(p, imbrique(TSauvegardeurTLV::kProfondeurMax)), 0);
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, imbrique(TSauvegardeurTLV::kProfondeurMax + 1)),
                 EExceptionSauvegardeurTLV);
    // The depth has to be checked on the way down; a check made after the nested reads could
    // exhaust the stack first.
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(p, imbrique(100000)), EExceptionSauvegardeurTLV);
}

TEST(SauvegardeurTLV, WritingRefusesEmptyNames)
{
    TProprietes p;
    // The tree itself accepts an empty name; the refusal comes only when it is written.
    p.Ajouter("", ValeurDeEntier(1));
    std::string s;
    try {
        TSauvegardeurTLV::EcrireTLV(&p, s);
        FAIL();
    } catch (const EExceptionSauvegardeurTLV& e) {
        EXPECT_EQ(e.message(), "EcrireTLV : \xE9" "criture d'une propri\xE9t\xE9 de nom vide");
    }
    // Six header bytes and a four-byte count. A caller that catches this exception must discard
    // the partial block.
    EXPECT_EQ(s.size(), 10u); // the header and count already written stay
}

// Mutations of a valid block (bit flips, byte changes, cuts, insertions)
// either read or raise one of the program's exceptions; the sanitizers
// catch anything worse.
TEST(SauvegardeurTLV, MutatedBlocksNeverCrash)
{
    TProprietes p;
    p.Definir("a.b.c", ValeurDeEntier(3));
    p.Definir("a.t", ValeurDeChaine("texte"));
    p.Definir("bloc", ValeurDeBloc(std::string(40, 'x')));
    p.Definir("fixe", ValeurDeBlocFixe({}));
    p.Definir("q", ValeurDeQWord(1));
    std::string valide;
    TSauvegardeurTLV::EcrireTLV(&p, valide);

    std::mt19937 alea(12345);
    int lus = 0, refuses = 0;
    for (int essai = 0; essai < 4000; ++essai) {
        std::string m = valide;
        int mutations = 1 + static_cast<int>(alea() % 4);
        // Stops once a cut has emptied the data, since alea() % 0 is undefined.
        for (int k = 0; k < mutations && !m.empty(); ++k) {
            size_t i = alea() % m.size();
            switch (alea() % 5) {
            case 0: m[i] = static_cast<char>(m[i] ^ (1 << (alea() % 8))); break;
            case 1: m[i] = static_cast<char>(alea() % 256); break;
            case 2: m.resize(i); break;
            case 3: m.insert(i, 1, static_cast<char>(alea() % 256)); break;
            // In the top byte of a length or a count, FF turns the number negative.
            case 4: m[i] = static_cast<char>(0xFF); break;
            }
        }
        // A new tree for each attempt, so that entries kept from a failed read do not carry over.
        TProprietes q;
        try {
            TSauvegardeurTLV::LireTLV(q, m);
            ++lus;
        } catch (const Exception&) {
            ++refuses;
        }
    }
    EXPECT_GT(lus, 0);
    EXPECT_GT(refuses, 0);
}

} // namespace

namespace {

TEST(SauvegardeurTLV, ThroughAStream)
{
    TProprietes p;
    p.Definir("a.b", ValeurDeChaine("x"));
    p.Definir("n", ValeurDeEntier(5));
    MemoryStream flux;
    // Two foreign bytes come first, so the block starts at the stream's current position and not
    // at 0.
    flux.Write("++", 2);
    TSauvegardeurTLV::EcrireTLV(&p, flux);
    TSauvegardeurTLV::EcrireTLV(&p, flux); // two blocks one after the other
    flux.SetPosition(2);
    TProprietes lu;
    EXPECT_EQ(TSauvegardeurTLV::LireTLV(lu, flux), 0);
    EXPECT_TRUE(lu.Egale(p));
    // The first read stopped exactly at the end of its block, which is where the second one
    // starts. Since lu is emptied first, the repeated names do not clash.
    EXPECT_EQ(TSauvegardeurTLV::LireTLV(lu, flux), 0);
    EXPECT_EQ(flux.Position(), flux.Size());

    // The byte cut off belongs to the last value of the second block: the first block still reads,
    // and the second runs out of data.
    flux.SetSize(flux.Size() - 1);
    flux.SetPosition(2);
    TSauvegardeurTLV::LireTLV(lu, flux);
    EXPECT_THROW(TSauvegardeurTLV::LireTLV(lu, flux), EReadError);
}

} // namespace

namespace {

TEST(SauvegardeurTLV, WritingRefusesUnknownTags)
{
    TProprietes p;
    TypeValeurPropriete v = ValeurDeEntier(1);
    // Ajouter stores the value without checking its tag, so the writer is where it is caught. The
    // reader is more lenient: it skips an entry with tag 12 and goes on.
    v.Tag = 12;
    p.Ajouter("x", v);
    std::string s;
    try {
        TSauvegardeurTLV::EcrireTLV(&p, s);
        FAIL();
    } catch (const EExceptionSauvegardeurTLV& e) {
        EXPECT_EQ(e.message(), "Tag de type 12 inconnu dans EcrireTLV");
    }
}

} // namespace
