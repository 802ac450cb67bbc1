// The user-parameter stream: the bytes the writer gives, a stream written
// and read back, streams of older versions (built from the items of a
// current one), the block and header corrections, the reset and the
// extraction lists.
#include "model/preferences/SupParametreUtilisateur.h"

#include "BaseModeleEssai.h"

#include "model/preferences/DefinitionImpressionClientSW.h"
#include "dataclient/EcrGlobale.h"
#include "model/settings/SupParametre.h"
#include "model/preferences/SupServices.h"
#include "model/tables/SupCalendrier.h"
#include "model/preferences/SupChoixAffichagePlanning.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/SupPreferences.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "localisation/Traduction.h"
#include "../support/InterfaceEssai.h"
#include "runtime/SauvegardeurTLV.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <tuple>

namespace {

using OctetsFlux = std::vector<uint8_t>;

// How each body item of the current layout is framed.
enum class Cadre { Bloc, Liste, Extraction, Brut9, Places, TLV };

// The body items of a current stream in writing order.
const std::vector<std::pair<int, Cadre>>& ItemsCourants()
{
    // Built once and shared. Numbers 9, 13 and 15 are absent because the current layout does not
    // have them; the tests of older versions supply their bytes through Assembler.
    static const std::vector<std::pair<int, Cadre>> items = [] {
        std::vector<std::pair<int, Cadre>> r;
        for (int i = 1; i <= 8; ++i)
            r.push_back({i, Cadre::Bloc});
        r.push_back({10, Cadre::Liste});
        r.push_back({11, Cadre::Extraction});
        r.push_back({12, Cadre::Liste});
        r.push_back({14, Cadre::Brut9});
        for (int i = 16; i <= 20; ++i)
            r.push_back({i, Cadre::Bloc});
        for (int i = 21; i <= 24; ++i)
            r.push_back({i, Cadre::Liste});
        for (int i = 25; i <= 31; ++i)
            r.push_back({i, Cadre::Bloc});
        r.push_back({32, Cadre::Places});
        for (int i = 33; i <= 71; ++i)
            r.push_back({i, Cadre::Bloc});
        r.push_back({72, Cadre::TLV});
        for (int i = 73; i <= 77; ++i)
            r.push_back({i, Cadre::Bloc});
        r.push_back({78, Cadre::TLV});
        r.push_back({79, Cadre::Bloc});
        return r;
    }();
    return items;
}

// An item keeps its framing (size or counts) with its content, so joining the header and the items
// gives the stream again. `Listes` holds the pieces of item 11 a second time, one by one, so that
// a test can take fewer or other lists.
struct FluxDecoupe {
    OctetsFlux Entete;
    std::map<int, OctetsFlux> Items;
    std::vector<OctetsFlux> Listes; // the six extraction lists
};

int32_t I32(const OctetsFlux& o, size_t p)
{
    // There is no bounds test here: the four bytes at `p` must lie inside the vector.
    return LireI32(o.data() + p);
}

// Splits a stream of the current layout into its header and items; every
// item must be whole and the stream must end after the last.
FluxDecoupe Decouper(const OctetsFlux& flux)
{
    FluxDecoupe d;
    // The header is 64 words of 4 bytes.
    d.Entete.assign(flux.begin(), flux.begin() + 256);
    size_t p = 256;
    // Takes the next `n` bytes and moves `p` by the full `n`, even if fewer are left. The copy is
    // limited to what exists, and a short stream is reported here and again by the final
    // comparison of `p`.
    auto prendre = [&](size_t n) {
        EXPECT_LE(p + n, flux.size());
        OctetsFlux r(flux.begin() + static_cast<long>(p), flux.begin() + static_cast<long>(std::min(p + n, flux.size())));
        p += n;
        return r;
    };
    for (const auto& [numero, cadre] : ItemsCourants()) {
        OctetsFlux item;
        switch (cadre) {
        case Cadre::Bloc:
            item = prendre(4 + static_cast<size_t>(I32(flux, p)));
            break;
        case Cadre::Liste:
            // The first two words are the record count and the record size: 30 records of 8 bytes
            // take 8 + 240 = 248 bytes.
            item = prendre(8 + static_cast<size_t>(I32(flux, p)) * static_cast<size_t>(I32(flux, p + 4)));
            break;
        case Cadre::Extraction:
            for (int l = 0; l < 6; ++l) {
                // A list has a 12-byte head (entry count, network size of the table's records,
                // entry size 8), then 8 bytes for each entry. Two entries make 28 bytes.
                OctetsFlux liste = prendre(12 + static_cast<size_t>(I32(flux, p)) * 8);
                EXPECT_EQ(I32(liste, 8), 8);
                d.Listes.push_back(liste);
                item.insert(item.end(), liste.begin(), liste.end());
            }
            break;
        case Cadre::Brut9:
            item = prendre(9);
            break;
        case Cadre::Places:
            EXPECT_EQ(I32(flux, p), 1008);
            item = prendre(4 + 1008);
            break;
        case Cadre::TLV: {
            // A TLV item has no size in front of it. The only way to find its end is to let the
            // real reader run on a copy of the remaining bytes and see where it stops.
            MemoryStream m;
            m.Write(flux.data() + p, static_cast<int64_t>(flux.size() - p));
            m.SetPosition(0);
            TProprietes arbre;
            TSauvegardeurTLV::LireTLV(arbre, m);
            item = prendre(static_cast<size_t>(m.Position()));
            break;
        }
        }
        d.Items[numero] = item;
    }
    EXPECT_EQ(p, flux.size()) << "the stream ends after item 79";
    return d;
}

// Frames the bytes as a block with a little-endian size first: Bloc({1}) gives 1, 0, 0, 0, 1.
OctetsFlux Bloc(std::initializer_list<uint8_t> octets)
{
    OctetsFlux r;
    AjouterI32(r, static_cast<int32_t>(octets.size()));
    r.insert(r.end(), octets);
    return r;
}

// A block of `n` zero bytes behind its size, n + 4 bytes in all; used where only the size of the
// content matters.
OctetsFlux BlocVide(int32_t n)
{
    OctetsFlux r;
    AjouterI32(r, n);
    r.resize(r.size() + static_cast<size_t>(n), 0);
    return r;
}

void Ajouter(OctetsFlux& o, const OctetsFlux& a)
{
    o.insert(o.end(), a.begin(), a.end());
}

class FluxParametresTest : public BaseModeleEssai {
protected:
    // The loose globals are cleared first, then the reset gives the parameter object its defaults,
    // so each test starts from the same written stream.
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        ParametresBase().JoursOuvresParametres.Jours = 126;
        RemettreAZero();
        InitialiserParametresUtilisateur();
    }
    void TearDown() override
    {
        RemettreAZero();
        // The version of the last stream read is global and steers later readings, so it is
        // cleared together with the display choices and the two parameter objects, which are made
        // anew.
        VersionParametresUtilisateur() = TypeVersion{};
        LibererChoixAffichagePlanning();
        RecreerParametresUtilisateur();
        RecreerParametresTraitement();
        BaseModeleEssai::TearDown();
    }
    // Resets what a stream carries outside the TParametresUtilisateur object, which it leaves
    // alone. Most of it goes to 0 or empty, but the family switches go to 1 and
    // ReglageAffPonderation to 6, their defaults.
    static void RemettreAZero()
    {
        ReglagesOccupationEntete.fill(0);
        ReglagesOccupation().fill(0);
        CreerPlacesOccupation();
        ReglageParametreOptionnel = 0;
        InitialiserOptionsParGenre();
        ReglageServices = 0;
        AffichageFamilles().fill(1);
        DefinitionImpressionUtilisateur().Reinitialiser();
        ReglageAffPonderation = 6;
        EntierUtilisateur1 = EntierUtilisateur2 = 0;
        NomJeuCouleurs0.clear();
        NomJeuCouleurs1.clear();
        NomJeuCouleurs3.clear();
        OptionUtilisateurParDefaut = 0;
    }

    static OctetsFlux Ecrire()
    {
        MemoryStream m;
        EcrireFluxParametresUtilisateur(m);
        return m.Bytes();
    }
    static void Lire(const OctetsFlux& o)
    {
        MemoryStream m;
        m.Write(o.data(), static_cast<int64_t>(o.size()));
        // Reading begins at the stream's current position, so it is brought back to the start
        // after the write.
        m.SetPosition(0);
        LireFluxParametresUtilisateur(m);
    }
    static OctetsFlux AvecMot(OctetsFlux entete, int mot, int32_t valeur)
    {
        // `mot` is a word index, not an offset: word 54 is byte 216. The header is taken by value,
        // so the caller's copy stays unchanged and calls can be nested.
        PoserI32(entete.data() + 4 * mot, valeur);
        return entete;
    }
    static OctetsFlux Version(OctetsFlux entete, uint32_t a, uint32_t b, uint32_t c)
    {
        // Words 0, 1 and 2 hold the first three parts of the version. The other words stay as the
        // current writer left them.
        return AvecMot(AvecMot(AvecMot(std::move(entete), 0, a), 1, b), 2, c);
    }
    // A stream of another version: `entete`, then the items of a current
    // stream `d` that the version carries, with `ajouts` (item number ->
    // bytes) put in their place.
    static OctetsFlux Assembler(const FluxDecoupe& d, const OctetsFlux& entete, const std::vector<int>& items,
                            const std::map<int, OctetsFlux>& ajouts = {})
    {
        OctetsFlux r = entete;
        for (int i : items) {
            // Replacement bytes win over those of `d`. An item that is in neither makes at()
            // throw, so 9, 13 and 15 need an entry in `ajouts`; an empty entry writes nothing for
            // that item.
            auto a = ajouts.find(i);
            Ajouter(r, a != ajouts.end() ? a->second : d.Items.at(i));
        }
        return r;
    }
    static std::vector<int> De(int premier, int dernier)
    {
        // Both ends are included: De(1, 5) gives 1, 2, 3, 4, 5.
        std::vector<int> r;
        for (int i = premier; i <= dernier; ++i)
            r.push_back(i);
        return r;
    }
    // Sets every user parameter that a stream carries to a value other
    // than its default (the exceptions of a round trip left out).
    static void ValeursNonParDefaut()
    {
        TParametresUtilisateur& p = ParametresUtilisateur();
        TypeDomaineHebdomadaire d;
        // Weeks 3, 6, 9 and so on up to 39, a pattern with gaps that a full or an empty set cannot
        // match.
        for (int w = 3; w <= 40; w += 3)
            d.Inclure(w);
        p.SetDomaine(d);
        p.SetOptionPlacement3(1);
        p.SetPremierJourUtilisateur(2);
        p.SetDernierJourUtilisateur(5);
        p.SetNombreJoursUtilisateur(4);
        // The counter runs on through the next two loops, so the 29 byte settings get 40 to 68 and
        // the ten 32-bit ones get -1029 to -1038. As no value comes twice, two fields exchanged by
        // the writer or the reader would show.
        uint8_t k = 0;
        // These settings are switched between 0 and 1, so they differ from what they held,
        // whichever it was.
        for (uint8_t* r : {&p.Reglage01, &p.Reglage07, &p.Reglage14, &p.Reglage23, &p.Reglage24, &p.Reglage27,
                           &p.Reglage36, &p.Reglage37, &p.Reglage39, &p.Reglage40})
            p.SetReglage(*r, *r == 0 ? 1 : 0);
        for (uint8_t* r : {&p.Reglage02, &p.Reglage03, &p.Reglage04, &p.Reglage05, &p.Reglage06, &p.Reglage08,
                           &p.Reglage09, &p.Reglage10, &p.Reglage11, &p.Reglage13, &p.Reglage17, &p.Reglage18,
                           &p.Reglage19, &p.Reglage20, &p.Reglage21, &p.Reglage22, &p.Reglage26, &p.Reglage33,
                           &p.Reglage35, &p.Reglage41, &p.Reglage42, &p.Reglage43, &p.Reglage44, &p.Reglage45,
                           &p.Reglage46, &p.Reglage47, &p.Reglage49, &p.Reglage50, &p.Reglage51})
            p.SetReglage(*r, 40 + k++);
        for (int32_t* r : {&p.Reglage12, &p.Reglage16, &p.Reglage28, &p.Reglage29, &p.Reglage30, &p.Reglage31,
                           &p.Reglage32, &p.Reglage34, &p.Reglage38, &p.Reglage48})
            p.SetReglage(*r, -1000 - k++);
        // 5 is a value that the reader keeps; a 3 would come back as 2, as the header corrections
        // show.
        p.SetReglage(p.Reglage25, 5);
        p.SetReglage52(9);
        p.SetReglage53(8);
        p.SetOptionUtilisateur(3);
        p.SetPeriodeControleCFA(2);
        p.SetAvecDureeSurFeries(1);
        p.SetOptionSyntheseMatieres(0);
        TypePeriodesDates dates = p.PeriodesDates;
        dates[1].Debut = 45600.5;
        p.SetPeriodesDates(dates);
        // 32 and 2 are options that come back unchanged from their stored codes. Others, such as
        // 8, would not.
        p.SetOptionsTraitementUnCours(32);
        p.SetOptionsTraitementPlusieursCours(2);
        p.SetOptionPlacement1(7);
        p.SetParametresPlacement({1, 2, 3, 4, 5, 6, 7, 8, 9});
        p.SetNomEtablissementUtilisateur("COLLEGE DU PARC");
        p.SetFeriesNonDeduits(1);
        p.SetCompterTousLesCours(0);
        p.SetTauxSansIndisponibilites(0);
        p.SetOptionSites(1);
        p.SetFiltrageVisibilite(1);
        p.SetTexteUtilisateur1("UN");
        p.SetTexteUtilisateur2("DEUX");
        TypeCouleursPersonnalisees c{};
        c[15] = 0x123456;
        p.SetCouleursPersonnalisees(c);
        p.SetCouleurUtilisateur(0x00FF00);
        p.Proprietes.Ajouter("Cle", ValeurDeEntier(42));
        ReglageAffPonderation = 3;
        // Element i goes to header word 48 + i, so the thirteen elements fill words 48 to 60.
        // Element 6 must not be 0 here, since a 0 is corrected on reading.
        ReglagesOccupationEntete = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ReglagesOccupation() = {9, 8, 7, 6, 5, 4, 3, 2, 1};
        // The places are created afresh before one is set, so place 3 is the only one this helper
        // marks.
        CreerPlacesOccupation();
        PlacesOccupation()[3] = true;
        ReglageParametreOptionnel = 77;
        OptionsParGenre = {1, 1, 0, 1, 0, 0};
        ReglageServices = 4;
        AffichageFamilles() = {0, 1, 0, 1, 0, 1, 0};
        EntierUtilisateur1 = 11;
        EntierUtilisateur2 = -12;
        NomJeuCouleurs0 = "Bleu";
        NomJeuCouleurs1 = "Vert";
        NomJeuCouleurs3 = "Gris";
    }
};

} // namespace

// Several options share one code, so decoding gives back one representative: 8 and 1 are stored as
// 4 and return as 32, and 6 is stored as 2 and returns as 2. Codes outside the known ones, such as
// 3 or -1, decode to 0.
TEST_F(FluxParametresTest, OptionCodes)
{
    const struct {
        uint8_t option;
        int32_t code;
        uint8_t relue;
    } cas[] = {{0, 0, 0}, {34, 1, 34}, {2, 2, 2}, {6, 2, 2}, {32, 4, 32}, {8, 4, 32}, {1, 4, 32}};
    for (const auto& c : cas) {
        EXPECT_EQ(CoderOptionsTraitement(c.option), c.code) << int(c.option);
        EXPECT_EQ(DecoderOptionsTraitement(c.code), c.relue) << int(c.option);
    }
    EXPECT_EQ(DecoderOptionsTraitement(3), 0);
    EXPECT_EQ(DecoderOptionsTraitement(-1), 0);
}

TEST_F(FluxParametresTest, TheWriterGivesTheCurrentLayoutWithTheDefaults)
{
    const OctetsFlux flux = Ecrire();
    const FluxDecoupe d = Decouper(flux);
    std::array<int32_t, 64> mots{};
    const std::map<int, int32_t> attendus = {
        {0, 6},  {1, 0},  {2, 7},  {4, 0},  {5, 0},  {6, 2},  {7, 2},  {8, 1},  {16, 1}, {19, 1}, {20, 6},
        {21, 6}, {23, 1}, {24, 6}, {25, 1}, {26, 1}, {27, 1}, {32, 1}, {49, 12}, {50, 14}, {51, 3}, {52, 2},
        {53, 2}, {54, 2}, {55, 2}, {56, 2}, {57, 2}, {58, 2}, {59, 1}, {60, 2}, {61, 1}, {62, 0}, {63, 1}};
    // A word that has no entry in `attendus` is expected to be 0, so the loop below still checks
    // the 64 words of the header.
    for (const auto& [mot, valeur] : attendus)
        mots[static_cast<size_t>(mot)] = valeur;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(I32(d.Entete, 4 * static_cast<size_t>(i)), mots[static_cast<size_t>(i)]) << "word " << i;

    // One bit per week, lowest bit first: 0xFE leaves bit 0 out and the last byte 0x1F covers bits
    // 48 to 52, so weeks 1 to 52 are in.
    EXPECT_EQ(d.Items.at(1), Bloc({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}));
    EXPECT_EQ(d.Items.at(2), BlocVide(64));
    EXPECT_EQ(d.Items.at(3), Bloc({255, 0, 0, 0}));
    EXPECT_EQ(d.Items.at(4), Bloc({7, 0, 0, 0}));
    OctetsFlux nom = BlocVide(256);
    // Byte 4, just after the block's size, is the length of the short string, and its text starts
    // at byte 5. The rest of the 256 bytes must be zero.
    nom[4] = static_cast<uint8_t>(NomEtablissement.size());
    std::memcpy(nom.data() + 5, NomEtablissement.data(), NomEtablissement.size());
    EXPECT_EQ(d.Items.at(5), nom) << "the base's name stands for an empty one";
    EXPECT_EQ(d.Items.at(7), Bloc({0, 0, 0, 0, 0, 1}));
    // Nine 32-bit values: 10, 30, -10, -10, 50, 0, 15, 50 and -10, where F6 FF FF FF is -10.
    EXPECT_EQ(d.Items.at(8), Bloc({10, 0, 0, 0, 30, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF, 0xF6, 0xFF, 0xFF, 0xFF, 50, 0, 0,
                                   0, 0, 0, 0, 0, 15, 0, 0, 0, 50, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(I32(d.Items.at(10), 0), 30) << "the default display choices";
    EXPECT_EQ(d.Items.at(16), Bloc({1}));
    EXPECT_EQ(d.Items.at(44), Bloc({1})) << "CompterTousLesCours";
    EXPECT_EQ(d.Items.at(58), Bloc({0}));
    OctetsFlux texte = BlocVide(256);
    texte[4] = 8;
    std::memcpy(texte.data() + 5, "MATIERES", 8);
    EXPECT_EQ(d.Items.at(65), texte);
    // Seven 32-bit values of 1, the family switches as RemettreAZero leaves them.
    EXPECT_EQ(d.Items.at(71), Bloc({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(d.Items.at(72), OctetsFlux({'T', 'L', 'V', 't', 'l', 'v', 0, 0, 0, 0}));
    EXPECT_EQ(d.Items.at(75), Bloc({0xF0, 0xF0, 0xF0, 0}));
    EXPECT_EQ(d.Items.at(76), Bloc({1, 0, 0, 0})) << "34 stored as code 1";
    // The closing item is a 4-byte block holding a short string: length 3, then the letters FIN.
    // The next check makes sure that these are the last bytes of the whole stream.
    EXPECT_EQ(d.Items.at(79), OctetsFlux({4, 0, 0, 0, 3, 'F', 'I', 'N'}));
    EXPECT_EQ(OctetsFlux(flux.end() - 8, flux.end()), OctetsFlux({4, 0, 0, 0, 3, 'F', 'I', 'N'}));
}

TEST_F(FluxParametresTest, AStreamReadBackGivesTheSameValues)
{
    ValeursNonParDefaut();
    const OctetsFlux premier = Ecrire();
    // The globals are cleared between writing and reading, so their values afterwards can only
    // come from the stream.
    RemettreAZero();
    Lire(premier);
    // The list columns apply their own reading rules (a column neither
    // shown nor optional but of flag 1 comes back shown): their part aside,
    // the second writing gives the same bytes.
    const FluxDecoupe a = Decouper(premier), b = Decouper(Ecrire());
    EXPECT_EQ(b.Entete, a.Entete);
    // Items are compared one by one and not as a whole stream, so that item 12 can be left out and
    // a difference names its item.
    for (const auto& [i, item] : a.Items)
        if (i != 12) {
            EXPECT_EQ(b.Items.at(i), item) << "item " << i;
        }

    const TParametresUtilisateur& p = ParametresUtilisateur();
    EXPECT_EQ(p.Reglage25, 5);
    EXPECT_EQ(p.OptionsTraitementCours(true), 32);
    EXPECT_EQ(p.OptionsTraitementCours(false), 2);
    EXPECT_EQ(p.NomEtablissementUtilisateur(), "COLLEGE DU PARC");
    EXPECT_EQ(p.CompterTousLesCours, 0);
    EXPECT_EQ(p.PeriodesDates[1].Debut, 45600.5);
    EXPECT_EQ(ReglageParametreOptionnel, 77);
    EXPECT_EQ(NomJeuCouleurs3, "Gris");
    EXPECT_EQ(VersionParametresUtilisateur().Parties, (std::array<uint32_t, 4>{6, 0, 7, 2}));
}

// The family display switches the stream keeps are the program's own, those
// a base's closing puts back to 1.
TEST_F(FluxParametresTest, TheFamilySwitchesAreThoseABaseClosingResets)
{
    // The switches are changed, written, reset and read back. The two versions of item 71 must
    // differ after InitialiserAffichageFamilles, which shows that the writer and the closing work
    // on the same array.
    AffichageFamilles() = {0, 1, 0, 1, 0, 1, 0};
    const OctetsFlux avant = Ecrire();
    InitialiserAffichageFamilles();
    EXPECT_NE(Decouper(Ecrire()).Items.at(71), Decouper(avant).Items.at(71));
    Lire(avant);
    EXPECT_EQ(AffichageFamilles(), (std::array<int32_t, 7>{0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(FluxParametresTest, WhatDoesNotSurviveARoundTrip)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    p.SetReglage(p.Reglage15, 3);
    // 8 is stored as code 4, which decodes to 32, so the exact option is lost.
    p.SetOptionsTraitementUnCours(8);
    p.SetOptionSites(2);
    // -1 means that there is no optional value. Header word 61 tells whether there is one, so -1
    // survives the trip and is not confused with a stored 0.
    ReglageParametreOptionnel = -1;
    Lire(Ecrire());
    const TParametresUtilisateur& q = ParametresUtilisateur();
    EXPECT_EQ(q.Reglage15, 255) << "ignored from 3.1.0 on";
    EXPECT_EQ(q.OptionsTraitementUnCours, 32);
    EXPECT_EQ(q.OptionSitesStockee, 0) << "written as the getter gives it";
    // The user's name was empty, so the writer put the base's name in its place, and reading makes
    // it the stored user name.
    EXPECT_EQ(q.NomEtablissementUtilisateurStocke, NomEtablissement);
    EXPECT_EQ(ReglageParametreOptionnel, -1);
}

TEST_F(FluxParametresTest, HeaderCorrections)
{
    const FluxDecoupe d = Decouper(Ecrire());
    const std::vector<int> tous = [] {
        std::vector<int> r;
        for (const auto& [i, c] : ItemsCourants())
            r.push_back(i);
        return r;
    }();
    // A case changes one header word, reads the stream and runs its check. Out-of-range or missing
    // values are replaced, while a valid one such as 5 for word 6 is kept.
    struct Cas {
        const char* nom;
        int mot;
        int32_t valeur;
        std::function<void()> verifier;
    };
    const std::vector<Cas> cas = {
        {"Reglage25 3", 6, 3, [&] { EXPECT_EQ(ParametresUtilisateur().Reglage25, 2); }},
        {"Reglage25 5", 6, 5, [&] { EXPECT_EQ(ParametresUtilisateur().Reglage25, 5); }},
        {"ponderation 0", 24, 0, [&] { EXPECT_EQ(ReglageAffPonderation, 6); }},
        {"element 6 at 0", 54, 0, [&] { EXPECT_EQ(ReglagesOccupationEntete[6], 3); }},
        {"no optional value", 61, 0, [&] { EXPECT_EQ(ReglageParametreOptionnel, -1); }},
        {"word 27 not 1", 27, 0, [&] { EXPECT_EQ(ParametresUtilisateur().Reglage39, 1); }},
        {"first day 7", 19, 7, [&] { EXPECT_EQ(ParametresUtilisateur().PremierJourUtilisateur, 1); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The words are set on a new copy of the header in each turn, so corrections do not add up
        // from case to case. Word 63 is 0 in all of them, where the current writer gives 1.
        Lire(Assembler(d, AvecMot(AvecMot(d.Entete, 63, 0), c.mot, c.valeur), tous));
        c.verifier();
    }
    // Element 6 held at 0 is written as 2.
    ReglagesOccupationEntete[6] = 0;
    // The two directions differ for element 6: a 0 in memory is written as 2, but a 0 found in a
    // stream is read as 3.
    EXPECT_EQ(I32(Ecrire(), 4 * 54), 2);
}

TEST_F(FluxParametresTest, ABlockOfAnotherSizeFailsItsItemAlone)
{
    ParametresUtilisateur().SetNomEtablissementUtilisateur("ECOLE");
    ParametresUtilisateur().SetReglage(ParametresUtilisateur().Reglage16, 9);
    const FluxDecoupe d = Decouper(Ecrire());
    std::vector<int> tous;
    for (const auto& [i, c] : ItemsCourants())
        tous.push_back(i);
    // Item 4 should hold 4 bytes and gets 5. Reglage16 then falls to its default 7: it takes
    // neither the 9 of the block nor the 9 already in memory. The block's own size still leads the
    // reader to item 5.
    Lire(Assembler(d, d.Entete, tous, {{4, Bloc({9, 0, 0, 0, 0})}}));
    EXPECT_EQ(ParametresUtilisateur().Reglage16, 7);
    EXPECT_EQ(ParametresUtilisateur().NomEtablissementUtilisateur(), "ECOLE") << "the next block is read";

    // A stream cut after item 5: what follows takes its absent values.
    Lire(Assembler(d, d.Entete, De(1, 5)));
    EXPECT_EQ(ParametresUtilisateur().NomEtablissementUtilisateur(), "ECOLE");
    EXPECT_EQ(ParametresUtilisateur().Reglage44, 1) << "absent: 1, where a fresh object holds 0";
    // The switches are at 1 because item 71 lies after the cut; missing items are given fixed
    // values and are not left as they were.
    EXPECT_EQ(AffichageFamilles(), (std::array<int32_t, 7>{1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(FluxParametresTest, StreamsThatGiveTheReset)
{
    uint32_t matiere = Inserer(SlotMatiere, 5, [](uint8_t* r) { reinterpret_cast<TypeMatiere*>(r)->Extraite = 0; });
    const FluxDecoupe d = Decouper(Ecrire());
    // The first stream is 12 bytes long, shorter than the header. The second has a whole header
    // but carries version 3.0.10, which the reader does not take up.
    const std::vector<OctetsFlux> flux = {OctetsFlux(12, 1), Assembler(d, Version(d.Entete, 3, 0, 10), {1, 2, 3})};
    for (const OctetsFlux& f : flux) {
        // Each turn first undoes the effect of the last one: the subject is set to not extracted
        // and Reglage16 to 1. Otherwise the second stream would pass on what the first reset left.
        TableMatiere().AllerA(matiere);
        MatiereCourant().Extraite = 0;
        // The field is changed in the current record's buffer; XiModifier is the call that stores
        // it in the table.
        XiModifier(TableMatiere().Handle());
        ParametresUtilisateur().SetReglage(ParametresUtilisateur().Reglage16, 1);
        Lire(f);
        EXPECT_EQ(ParametresUtilisateur().Reglage16, 7);
        ASSERT_TRUE(TableMatiere().AllerA(matiere));
        EXPECT_EQ(MatiereCourant().Extraite, 1) << "the reset extracts every subject";
        EXPECT_EQ(ChoixAffichagePlanning().size(), 30u);
    }
}

TEST_F(FluxParametresTest, AStreamOfVersion4098)
{
    uint32_t module = Inserer(SlotModule, 3, [](uint8_t* r) { reinterpret_cast<TypeLibelleCode*>(r)->Present = 0; });
    TParametresUtilisateur& p = ParametresUtilisateur();
    // These three values differ from those expected when their item is missing, so the checks
    // below can tell an item that was read from one that was not. They have to be set before
    // Ecrire builds the items.
    p.SetReglage(p.Reglage20, 0);
    p.SetOptionPlacement1(4);
    p.SetReglage(p.Reglage08, 0);
    const FluxDecoupe d = Decouper(Ecrire());
    // The former print blocks of 4.0.98: A, B, C, E, F, G, H twice, I.
    OctetsFlux impressions;
    // Item 9 of this version is nine blocks in a row, each with its own size.
    for (int32_t n : {4520, 2816, 7808, 4428, 604, 6, 256, 256, 4520})
        Ajouter(impressions, BlocVide(n));
    OctetsFlux textes;
    AjouterI32(textes, 1);
    // 0x7D4 is 2004, the size of a text record. With the two leading words the item takes 8 + 2004
    // bytes.
    AjouterI32(textes, 0x7D4);
    textes.resize(textes.size() + 2004, 0);
    OctetsFlux extraction;
    // This version has four extraction lists where the current one has six, so only the first four
    // are copied.
    for (int l = 0; l < 4; ++l)
        Ajouter(extraction, d.Listes[static_cast<size_t>(l)]);
    // The three steps together give items 1 to 34 in order. The current items from 35 on are left
    // out, as this version ends there.
    std::vector<int> items = De(1, 9);
    for (int i : {10, 11, 12, 13, 14, 15})
        items.push_back(i);
    for (int i = 16; i <= 34; ++i)
        items.push_back(i);
    OctetsFlux entete = AvecMot(Version(d.Entete, 4, 0, 98), 7, 1);
    Lire(Assembler(d, entete, items,
                   {{9, impressions}, {11, extraction}, {13, textes}, {15, BlocVide(8)}}));

    const TParametresUtilisateur& q = ParametresUtilisateur();
    EXPECT_EQ(q.Reglage09, 1) << "header word 7";
    EXPECT_EQ(q.Reglage10, 1);
    EXPECT_EQ(q.Reglage20, 0) << "item 34 read";
    EXPECT_EQ(q.OptionPlacement1, 4);
    // Reglage08 was written as 0, but its item is not in the assembled stream, so the reader gives
    // it 1.
    EXPECT_EQ(q.Reglage08, 1) << "from 4.0.99 only";
    ASSERT_TRUE(TableModule().AllerA(module));
    // The module keeps the 0 it was inserted with. A list that the version lacks must leave its
    // table alone.
    EXPECT_EQ(EnregistrementCourant<TypeLibelleCode>(TableModule()).Present, 0) << "no module list before 4.0.99";
    EXPECT_EQ(VersionParametresUtilisateur().Parties[2], 98u);
}

TEST_F(FluxParametresTest, ElementEightBefore3031)
{
    const FluxDecoupe d = Decouper(Ecrire());
    // Word 56 is element 8 and word 54 is element 6. The 9 in word 56 is a mark that must not turn
    // up, and the 0 in word 54 calls for the correction to 3.
    OctetsFlux entete = AvecMot(AvecMot(Version(d.Entete, 3, 0, 30), 56, 9), 54, 0);
    // Cleared after the stream is built, so the values checked below cannot be left over from
    // memory.
    ReglagesOccupationEntete[8] = 0;
    ReglagesOccupationEntete[5] = 0;
    // 3.0.30: no item from 3.1.0 on.
    OctetsFlux impressions;
    for (int32_t n : {4444, 2704, 7808, 6984, 4428, 604, 6, 230})
        Ajouter(impressions, BlocVide(n));
    Ajouter(impressions, BlocVide(4444));
    OctetsFlux textes;
    AjouterI32(textes, 0);
    // The count is 0 but the record size of this version, 1004, is still written, so the item is
    // only its 8-byte head.
    AjouterI32(textes, 1004);
    OctetsFlux extraction;
    // Three lists here, one fewer than in 4.0.98.
    for (int l = 0; l < 3; ++l)
        Ajouter(extraction, d.Listes[static_cast<size_t>(l)]);
    // Item 4 is not in this version. Items 14 and 15 are named but have empty bytes in `ajouts`,
    // so the stream goes straight from 13 to 16.
    std::vector<int> items = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    Lire(Assembler(d, entete, items,
                   {{9, impressions}, {11, extraction}, {13, textes}, {14, {}}, {15, {}}}));
    EXPECT_EQ(ReglagesOccupationEntete[8], 2) << "word 56 not read: 0, then its reading default";
    // The current writer puts 2 in word 53, and the reader adds 1 for a version this old: 2 + 1 =
    // 3.
    EXPECT_EQ(ReglagesOccupationEntete[5], 3) << "before 3.1.0: element 5 + 1";
    EXPECT_EQ(ReglagesOccupationEntete[6], 3);
    EXPECT_EQ(ReglagesOccupation(), (std::array<uint8_t, NombreParametresOccupation>{3, 3, 2, 2, 1, 2, 2, 6, 13}))
        << "no settings before 3.1.99";
    EXPECT_EQ(ParametresUtilisateur().Reglage17, 0);
    EXPECT_EQ(ParametresUtilisateur().Reglage07, 1) << "before 3.1.16";
}

TEST_F(FluxParametresTest, DefaultDisplayChoicesAndThePre4099Additions)
{
    ChoixAffichagePlanningParDefaut();
    // Collects the choices of one kind in stored order and checks on the way that positions rise
    // strictly from 1 or more and that each choice is active. The default kinds hold 7 + 8 + 8 + 0
    // + 7 = 30 choices, the count found in item 10.
    auto ordre = [](uint8_t genre) {
        std::vector<int> r;
        uint32_t position = 0;
        for (const auto& c : ChoixAffichagePlanning())
            if (c.Genre == genre) {
                EXPECT_GT(c.Position, position);
                position = c.Position;
                EXPECT_EQ(c.Actif, 1);
                r.push_back(c.Choix);
            }
        return r;
    };
    EXPECT_EQ(ordre(0), (std::vector<int>{0, 2, 3, 7, 4, 5, 6}));
    EXPECT_EQ(ordre(1), (std::vector<int>{2, 0, 1, 3, 7, 4, 5, 6}));
    EXPECT_EQ(ordre(2), (std::vector<int>{2, 0, 1, 3, 7, 4, 5, 6}));
    EXPECT_EQ(ordre(3), std::vector<int>{});
    EXPECT_EQ(ordre(5), (std::vector<int>{0, 1, 2, 7, 4, 5, 6}));

    // A 3.1.50 block without choices 6 and 7, kind 2 without choice 2, and
    // a record it repeats: the additions still come.
    VersionParametresUtilisateur().Parties = {3, 1, 50, 0};
    OctetsFlux b;
    AjouterI32(b, 5);
    AjouterI32(b, 8);
    // The last triple repeats kind 2, choice 0 at another position. In the record, the kind and
    // the choice are one byte each and the position starts at byte 4.
    for (auto [g, c, pos] : std::initializer_list<std::tuple<int, int, int>>{{1, 0, 1}, {1, 1, 2}, {1, 2, 3}, {2, 0, 1}, {2, 0, 2}})
        Ajouter(b, {uint8_t(g), uint8_t(c), 1, 0, uint8_t(pos), 0, 0, 0});
    // A byte that belongs to what follows the part. The reader has to stop in front of it, at 8 +
    // 5 x 8 = 48.
    b.push_back(0xAA);
    MemoryStream m;
    m.Write(b.data(), static_cast<int64_t>(b.size()));
    m.SetPosition(0);
    // The repeated record fails the reading; the stream is moved past the
    // whole part, and the answer is whether it got there.
    EXPECT_TRUE(LireChoixAffichagePlanning(m));
    EXPECT_EQ(m.Position(), 8 + 5 * 8);
    // The choices that were read keep their places and 6 and 7 come after them. Kind 0 had no
    // record at all and still receives both.
    EXPECT_EQ(ordre(1), (std::vector<int>{2, 0, 1, 6, 7}));
    EXPECT_EQ(ordre(2), (std::vector<int>{2, 0, 6, 7}));
    EXPECT_EQ(ordre(0), (std::vector<int>{6, 7}));

    // Written in kind and position order, read back the same in 6.0.7.
    VersionParametresUtilisateur().Parties = {6, 0, 7, 2};
    const auto avant = ChoixAffichagePlanning();
    MemoryStream e;
    ASSERT_TRUE(EcrireChoixAffichagePlanning(e));
    e.SetPosition(0);
    ASSERT_TRUE(LireChoixAffichagePlanning(e));
    EXPECT_EQ(ChoixAffichagePlanning(), avant);
}

TEST_F(FluxParametresTest, ExtractionLists)
{
    auto matiere = [&](int32_t id, uint8_t extraite) {
        return Inserer(SlotMatiere, id, [&](uint8_t* r) {
            auto* m = reinterpret_cast<TypeMatiere*>(r);
            m->Libelle.Affecter("M" + std::to_string(id));
            m->Code.Affecter("C" + std::to_string(id));
            m->Numero = static_cast<uint32_t>(id);
            m->Extraite = extraite;
        });
    };
    const uint32_t m10 = matiere(10, 1);
    const uint32_t m11 = matiere(11, 0);
    // The course is inserted as extracted with GenreCours 1, so the flag 0 expected in its entry
    // comes from its kind and not from the record.
    const uint32_t fils = Inserer(SlotCours, 20, [](uint8_t* r) {
        auto* c = reinterpret_cast<TypeCours*>(r);
        c->GenreCours = 1;
        c->Extrait = 1;
    });
    (void)fils;
    // After the reset every subject and course is extracted; a child
    // course is written with the flag 0.
    InitialiserParametresUtilisateur();
    const FluxDecoupe d = Decouper(Ecrire());
    const OctetsFlux& matieres = d.Listes[0];
    EXPECT_EQ(I32(matieres, 0), 2);
    EXPECT_EQ(I32(matieres, 4), TailleReseauMatiere);
    // An entry is the identifier in 4 bytes, then the flag in 1 byte, then three more bytes:
    // subjects 10 and 11, both with flag 1.
    EXPECT_EQ(OctetsFlux(matieres.begin() + 12, matieres.end()),
              OctetsFlux({10, 0, 0, 0, 1, 0, 0, 0, 11, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(OctetsFlux(d.Listes[2].begin() + 12, d.Listes[2].end()), OctetsFlux({20, 0, 0, 0, 0, 1, 0, 0}))
        << "child course: flag 0, marker 1";

    // An entry stored with half the network size names the identifier
    // twice its own; a subject the list does not name ends extracted.
    OctetsFlux liste;
    AjouterI32(liste, 1);
    // The reader scales identifiers by the ratio of the network sizes. With half the size stored,
    // the ratio is 2 and entry 5 means record 10.
    AjouterI32(liste, TailleReseauMatiere / 2);
    AjouterI32(liste, 8);
    Ajouter(liste, {5, 0, 0, 0, 0, 0, 0, 0});
    // Both subjects start at 0, so m11 can only reach 1 through the rule for subjects that the
    // list does not name, while m10 keeps the 0 of its entry.
    for (uint32_t n : {m10, m11}) {
        TableMatiere().AllerA(n);
        MatiereCourant().Extraite = 0;
        XiModifier(TableMatiere().Handle());
    }
    MemoryStream m;
    OctetsFlux tout = liste;
    // LireExtraction reads six lists one after the other, so the five others follow unchanged and
    // the final position must be the end of the stream.
    for (size_t l = 1; l < 6; ++l)
        Ajouter(tout, d.Listes[l]);
    m.Write(tout.data(), static_cast<int64_t>(tout.size()));
    m.SetPosition(0);
    VersionParametresUtilisateur().Parties = {6, 0, 7, 2};
    EXPECT_TRUE(LireExtraction(m));
    EXPECT_EQ(m.Position(), static_cast<int64_t>(tout.size()));
    TableMatiere().AllerA(m10);
    EXPECT_EQ(MatiereCourant().Extraite, 0) << "named by identifier 5 x 2";
    TableMatiere().AllerA(m11);
    EXPECT_EQ(MatiereCourant().Extraite, 1);
}

// The reset leaves the same records, in the same order in every index,
// whatever flags it finds: those it would set itself or others.
TEST_F(FluxParametresTest, TheResetGivesTheSameTablesWhateverFlagsItFinds)
{
    for (int32_t id = 1; id <= 6; ++id) {
        Inserer(SlotMatiere, 10 + id, [&](uint8_t* r) {
            auto* m = reinterpret_cast<TypeMatiere*>(r);
            m->Libelle.Affecter("M" + std::to_string(id));
            m->Numero = static_cast<uint32_t>(id);
        });
        Inserer(SlotCours, 20 + id, [&](uint8_t* r) {
            auto* c = reinterpret_cast<TypeCours*>(r);
            // Course 3 alone is a child course. Places fall from 6 to 1 as identifiers rise, and
            // OrdrePlacement repeats as 1, 2, 0, 1, 2, 0, which gives equal keys to any index
            // built on it.
            c->GenreCours = id == 3 ? 1 : 2;
            c->Visible = id % 2;
            c->Place = 7 - id;
            c->OrdrePlacement = id % 3;
        });
    }
    // Relations of several kinds: the reset gives some of them 0.
    const std::vector<std::array<uint8_t, 2>> genres = {{1, 1}, {1, 2}, {2, 3}, {1, 4}, {3, 3}, {2, 2}};
    for (size_t i = 0; i < genres.size(); ++i)
        Inserer(SlotRelationRessource, 40 + static_cast<int32_t>(i), [&](uint8_t* r) {
            auto* x = reinterpret_cast<TypeRelationRessource*>(r);
            x->GenreA = genres[i][0];
            x->GenreB = genres[i][1];
            x->A = static_cast<uint32_t>(i + 1);
            x->B = static_cast<uint32_t>(i + 2);
            x->Visible = i % 2;
        });
    OptionsParGenre = {0, 1, 0, 0, 0, 0};
    const std::vector<TTableModele*> tables = {&TableMatiere(), &TableCours(), &TableRelationRessource()};
    // Each table's records and the record numbers of each index in order.
    auto etat = [&] {
        std::vector<std::vector<uint8_t>> r;
        for (TTableModele* t : tables) {
            const TypeHandleXi h = t->Handle();
            const auto taille = static_cast<size_t>(XiTailleEnregistrement(h));
            for (int32_t index = 0; index < XiNombreIndex(h); ++index) {
                std::vector<uint8_t> ordre;
                for (uint32_t pos = 1; pos <= XiNombre(h); ++pos) {
                    const uint32_t n = XiNumeroALaPosition(h, pos, index);
                    AjouterI32(ordre, static_cast<int32_t>(n));
                    if (index == 0) {
                        const auto* o = static_cast<const uint8_t*>(XiEnregistrement(h, n));
                        ordre.insert(ordre.end(), o, o + taille);
                    }
                }
                r.push_back(std::move(ordre));
            }
        }
        return r;
    };
    // Every flag the reset sets, given the value `v` through the table.
    auto poserDrapeaux = [&](uint8_t v) {
        for (TTableModele* t : tables)
            for (uint32_t pos = 1; pos <= t->Nombre(); ++pos) {
                ASSERT_TRUE(t->AllerA(XiNumeroALaPosition(t->Handle(), pos, 0)));
                if (t == &TableMatiere())
                    MatiereCourant().Extraite = v;
                else if (t == &TableCours())
                    CoursCourant().Extrait = CoursCourant().Retenu = v;
                else
                    RelationRessourceCourant().Extrait = v;
                ASSERT_TRUE(XiModifier(t->Handle()));
            }
    };
    InitialiserParametresUtilisateur();
    // The reference is the state after a first reset, not the state after the insertions. The
    // later resets must come back to it exactly.
    const auto attendu = etat();
    const OctetsFlux flux = Ecrire();
    TableCours().AllerA(XiNumeroALaPosition(TableCours().Handle(), 1, 0));
    // Shows that the reset really sets flags; without this, a reset that did nothing could pass
    // part of the comparison.
    ASSERT_EQ(CoursCourant().Extrait, 1);
    // 0 and 1 are the two normal flag values, and 2 is one that the reset never gives.
    for (uint8_t v : {0, 1, 2}) {
        SCOPED_TRACE(int(v));
        poserDrapeaux(v);
        InitialiserParametresUtilisateur();
        EXPECT_EQ(etat(), attendu);
        EXPECT_EQ(Ecrire(), flux);
    }
    // Half the flags as the reset sets them, half not.
    InitialiserParametresUtilisateur();
    // Only the second course and the first relation are altered, so the reset meets records that
    // need a change next to records that do not.
    TableCours().AllerA(XiNumeroALaPosition(TableCours().Handle(), 2, 0));
    CoursCourant().Extrait = 0;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    TableRelationRessource().AllerA(XiNumeroALaPosition(TableRelationRessource().Handle(), 1, 0));
    RelationRessourceCourant().Extrait = 0;
    ASSERT_TRUE(XiModifier(TableRelationRessource().Handle()));
    InitialiserParametresUtilisateur();
    EXPECT_EQ(etat(), attendu);
    EXPECT_EQ(Ecrire(), flux);
}

TEST_F(FluxParametresTest, ASecondEntryOfTheSameRelationChangesNothing)
{
    // A relation between two groupings (kind 1): its flag is the entry's.
    const uint32_t r = Inserer(SlotRelationRessource, 8, [](uint8_t* o) {
        auto* x = reinterpret_cast<TypeRelationRessource*>(o);
        x->GenreA = 1;
        x->GenreB = 1;
        x->A = 1;
        x->B = 2;
        // The flag starts at 1, so the 0 expected at the end proves that the first entry was
        // applied and that the second did not put the 1 back.
        x->Extrait = 1;
    });
    OctetsFlux tout;
    // The subject list comes first in the stream and is empty here; its 12-byte head is still
    // needed so that the relation list is read as the second one.
    AjouterI32(tout, 0);
    AjouterI32(tout, TailleReseauMatiere);
    AjouterI32(tout, 8);
    AjouterI32(tout, 2);
    AjouterI32(tout, TailleReseauRelationRessource);
    AjouterI32(tout, 8);
    // Two entries for identifier 8, the first with flag 0 and the second with flag 1.
    Ajouter(tout, {8, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0});
    // Empty lists complete the six that the reader expects. With no entry, they are just three
    // words each.
    for (int l = 2; l < 6; ++l) {
        AjouterI32(tout, 0);
        AjouterI32(tout, 4);
        AjouterI32(tout, 8);
    }
    MemoryStream m;
    m.Write(tout.data(), static_cast<int64_t>(tout.size()));
    m.SetPosition(0);
    VersionParametresUtilisateur().Parties = {6, 0, 7, 2};
    EXPECT_TRUE(LireExtraction(m));
    ASSERT_TRUE(TableRelationRessource().AllerA(r));
    EXPECT_EQ(RelationRessourceCourant().Extrait, 0);
}


TEST_F(FluxParametresTest, TheUsersCalendar)
{
    auto calendrier = [&](int32_t id, const char* nom) {
        return Inserer(SlotCalendrier, id, [&](uint8_t* r) { reinterpret_cast<TypeCalendrier*>(r)->Nom.Affecter(nom); });
    };
    // B is inserted before A, so record order and name order differ: B is the first record but
    // second by name, which gives the stored position 2.
    const uint32_t b = calendrier(1, "B");
    const uint32_t a = calendrier(2, "A");
    // Stored as its position in name order, read back as its number.
    ParametresUtilisateur().SetCalendrierCourant(b);
    const FluxDecoupe d = Decouper(Ecrire());
    EXPECT_EQ(d.Items.at(19), Bloc({2, 0, 0, 0}));
    Lire(Ecrire());
    EXPECT_EQ(ParametresUtilisateur().CalendrierCourant, b);

    // Deleting another calendar keeps it; deleting it clears it.
    const auto& apres = TableCalendrier().Definition().ApresModification;
    ASSERT_TRUE(TableCalendrier().AllerA(a));
    ASSERT_TRUE(XiSupprimer(TableCalendrier().Handle()));
    apres(nullptr, nullptr, 2);
    EXPECT_EQ(ParametresUtilisateur().CalendrierCourant, b);
    ASSERT_TRUE(TableCalendrier().AllerA(b));
    ASSERT_TRUE(XiSupprimer(TableCalendrier().Handle()));
    apres(nullptr, nullptr, 1);
    // The record is already gone, but the callback is given kind 1 and so does not clear the
    // reference. The next call, with kind 2, does.
    EXPECT_EQ(ParametresUtilisateur().CalendrierCourant, b) << "only a deletion";
    apres(nullptr, nullptr, 2);
    EXPECT_EQ(ParametresUtilisateur().CalendrierCourant, 0u);
}

namespace {

using D = TypeDomaineHebdomadaire;

// The user-parameter fixture with courses and their relations.
class CoursVidesTest : public FluxParametresTest {
protected:
    // A simple course standing for `potentiel`, with one relation per week set
    // of `relations`; its record number.
    uint32_t CoursAvecRelations(int32_t id, const D& potentiel, const std::vector<D>& relations, uint8_t genre = 2)
    {
        const uint32_t n = Inserer(SlotCours, id, [&](uint8_t* r) {
            auto* c = reinterpret_cast<TypeCours*>(r);
            c->GenreCours = genre;
            c->DomainePotentiel = potentiel;
        });
        int32_t k = 0;
        for (const D& semaines : relations)
            Inserer(SlotRelationCours, 16 * (id + ++k), [&](uint8_t* r) {
                auto* rel = reinterpret_cast<TypeRelationCours*>(r);
                // A relation points to the record number of its course and not to its identifier.
                rel->CoursRelation = n;
                rel->SemainesRelation = semaines;
            });
        return n;
    }
};

std::vector<uint32_t> Contenu(const TypeEnsembleTrie& e)
{
    std::vector<uint32_t> v;
    // The set counts from 1, and its last element is at `Nombre`.
    for (int32_t i = 1; i <= e.Nombre; ++i)
        v.push_back(e[i]);
    return v;
}

} // namespace

TEST_F(CoursVidesTest, CoursesWithWeeksWithoutResources)
{
    ParametresBase().DomaineVerrouillage = D::Intervalle(1, 4);
    // Weeks 5..10 covered by two relations; 5..10 with 9..10 uncovered;
    // 1..6 with only the locked weeks 1..4 uncovered; a relation beyond its
    // weeks; a parent with none.
    CoursAvecRelations(102, D::Intervalle(5, 10), {D::Intervalle(5, 7), D::Intervalle(8, 10)});
    const uint32_t manque = CoursAvecRelations(204, D::Intervalle(5, 10), {D::Intervalle(5, 8)});
    const uint32_t verrouille = CoursAvecRelations(306, D::Intervalle(1, 6), {D::Intervalle(5, 6)});
    const uint32_t deborde = CoursAvecRelations(408, D::Intervalle(5, 6), {D::Intervalle(5, 9)});
    CoursAvecRelations(510, D::Intervalle(5, 6), {}, 0);
    TableCours().AllerA(manque);
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // A stray element put in beforehand: it must be gone after the search, which empties the set
    // before filling it.
    EnsembleAjouter(9999, e);
    ChercherCoursVides(false, e);
    // Without the lock rule, a course is listed as soon as its own weeks differ from those its
    // relations cover. That takes in 408, whose relation runs past its weeks to week 9.
    EXPECT_EQ(Contenu(e), (std::vector<uint32_t>{manque, verrouille, deborde}));
    ChercherCoursVides(true, e);
    // With the lock rule, only 204 stays, for weeks 9 and 10. Course 306 lacks only weeks 1 to 4,
    // which are locked, and 408 lacks none.
    EXPECT_EQ(Contenu(e), (std::vector<uint32_t>{manque})) << "only weeks not locked and not covered count";
    EXPECT_EQ(TableCours().NumeroCourant(), manque) << "the course position is kept";
    EnsembleVider(e);
}

TEST_F(CoursVidesTest, StreamsOf604And605TellOfCoursesWithWeeksWithoutResources)
{
    const uint32_t matiere = Inserer(SlotMatiere, 10, [](uint8_t* r) {
        auto* m = reinterpret_cast<TypeMatiere*>(r);
        m->Libelle.Affecter("MATHS");
        m->Code.Affecter("MA");
    });
    const uint32_t cours = CoursAvecRelations(102, D::Intervalle(5, 10), {D::Intervalle(5, 8)});
    ASSERT_TRUE(TableCours().AllerA(cours));
    // The course needs a subject so that the visibility filter in the last part has something to
    // act on. Weeks 9 and 10 are the ones without resources.
    CoursCourant().Matiere = matiere;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    // The message depends on the first three parts of the version: 6.0.4 and 6.0.5 give it
    // whatever the fourth part, and their neighbours 6.0.3 and 6.0.6 do not.
    const struct {
        std::array<uint32_t, 4> version;
        bool message;
    } cas[] = {
        {{6, 0, 3, 9}, false},
        {{6, 0, 4, 0}, true},
        {{6, 0, 5, 7}, true},
        {{6, 0, 6, 0}, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.version[2]);
        // A new interface for each version, so that messages are counted from zero.
        qztest::InterfaceEssai ui;
        VersionParametresUtilisateur().Parties = c.version;
        TerminerLectureParametresUtilisateur();
        const auto messages = ui.de("message");
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages[0].texte, TexteCle("SupParametreUtilisateurActiverExtraire"));
            EXPECT_EQ(messages[0].titre, TexteCle("SupParametreUtilisateurCoursVides"));
            EXPECT_EQ(messages[0].genreMessage, GMStandard);
            EXPECT_EQ(messages[0].boutons, MDBOk);
        }
    }

    // A course that no user sees tells nothing: its subject is filtered out
    // and it has no resource.
    qztest::InterfaceEssai ui;
    ParametresUtilisateur().SetFiltrageVisibilite(1);
    // This version gave the message above with the same course, so its absence now comes from the
    // filter alone.
    VersionParametresUtilisateur().Parties = {6, 0, 4, 0};
    TerminerLectureParametresUtilisateur();
    EXPECT_TRUE(ui.de("message").empty());
}

TEST_F(FluxParametresTest, AListCutShortIsLeftAtItsEnd)
{
    // A subject list announcing three entries whose third is cut short: the
    // reader goes past the whole list, never back inside it.
    OctetsFlux liste;
    AjouterI32(liste, 3);
    AjouterI32(liste, TailleReseauMatiere);
    AjouterI32(liste, 8);
    // The list announces 3 x 8 = 24 bytes and has 19: the third entry stops after three bytes of
    // its identifier.
    Ajouter(liste, {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0});
    MemoryStream m;
    m.Write(liste.data(), static_cast<int64_t>(liste.size()));
    m.SetPosition(0);
    VersionParametresUtilisateur().Parties = {6, 0, 7, 2};
    EXPECT_FALSE(LireExtraction(m));
    // The end is worked out from the announced count: 12 + 24 = 36, beyond the 31 bytes that
    // exist. A position taken from the bytes read would fall inside the list.
    EXPECT_EQ(m.Position(), 12 + 3 * 8);

    // The former texts block of a 4.0.50 stream: three records announced,
    // the second cut short.
    OctetsFlux textes;
    AjouterI32(textes, 3);
    AjouterI32(textes, 0x7D4);
    // Room for the head, one whole record and 10 bytes of the second; the third record is missing
    // altogether.
    textes.resize(8 + 2004 + 10, 0);
    MemoryStream t;
    t.Write(textes.data(), static_cast<int64_t>(textes.size()));
    t.SetPosition(0);
    VersionParametresUtilisateur().Parties = {4, 0, 50, 0};
    // Unlike LireExtraction above, this reader answers true for the cut block. It too moves by the
    // announced size, 8 + 3 x 2004 = 6020, although the stream has only 2022 bytes.
    EXPECT_TRUE(TLectureOldImpression::LireAnciensTextes(t));
    EXPECT_EQ(t.Position(), 8 + 3 * 2004);
}
