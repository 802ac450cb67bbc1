/*
 * Turns the settings of the whole base into a byte block and back. The block is a 64-byte header
 * of 16-bit words, then untagged items in a fixed order, so an item is found only if exactly the
 * bytes before it were consumed. Reading publishes the header's version in VersionBaseLue, and the
 * version tests made through avant depend on it from then on. Both directions work on shared
 * globals and on ParametresBase, not on copies. An item added to the writer needs a read at the
 * same place, behind a version test.
 */
#include "model/SupPreferences.h"

#include "model/settings/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/frame/TableModele.h"
#include "platform/DataFolder.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

uint8_t OptionUtilisateurParDefaut = 0;
int32_t AncienMaxT1Semaine = 0;
int32_t AncienMaxT1Cycle = 0;
std::vector<uint8_t> OptionsSites(36, 0);

namespace {

// Bounds-checked cursor over the block. Its reads and skips all end in Lire, so a short block
// raises EPreferences instead of running past the end.
class TLecteur {
public:
    explicit TLecteur(std::span<const uint8_t> d) : d_(d) {}
    const uint8_t* Lire(std::size_t n)
    {
        // pos_ never exceeds the size, so the subtraction cannot wrap, whereas pos_ + n could for
        // a huge n.
        if (n > d_.size() - pos_)
            throw EPreferences("Bloc de pr\xE9" "f\xE9rences tronqu\xE9 (position " + std::to_string(pos_) + ")");
        // Points into the caller's bytes without copying, so it is valid only as long as they are.
        const uint8_t* p = d_.data() + pos_;
        pos_ += n;
        return p;
    }
    void Sauter(std::size_t n) { Lire(n); }
    uint8_t Octet() { return *Lire(1); }
    int32_t Entier() { return LireI32(Lire(4)); }
    uint32_t Cardinal() { return LireU32(Lire(4)); }
    double Reel() { return LireR64(Lire(8)); }
    std::string Chaine()
    {
        const int32_t n = Entier();
        // A zero or negative length consumes just its four bytes and gives an empty string. A
        // length beyond the remaining bytes raises in Lire before anything is allocated.
        if (n <= 0)
            return {};
        const uint8_t* p = Lire(static_cast<std::size_t>(n));
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    std::size_t Position() const { return pos_; }
    std::size_t Reste() const { return d_.size() - pos_; }

private:
    std::span<const uint8_t> d_;
    std::size_t pos_ = 0;
};

// Counterpart of TLecteur: appends each value in the form the matching read expects, a string
// being an int32 length followed by its bytes.
class TEcrivain {
public:
    std::vector<uint8_t> d;
    void Octets(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        d.insert(d.end(), b, b + n);
    }
    void Octet(uint8_t v) { d.push_back(v); }
    void Entier(int32_t v)
    {
        uint8_t b[4];
        PoserI32(b, v);
        Octets(b, 4);
    }
    void Reel(double v)
    {
        uint8_t b[8];
        PoserR64(b, v);
        Octets(b, 8);
    }
    void Chaine(const std::string& s)
    {
        Entier(static_cast<int32_t>(s.size()));
        Octets(s.data(), s.size());
    }
};

// True when the version being read is earlier than a.b.c. It looks at the global VersionBaseLue,
// so its answers mean nothing for a block until LirePreferences has set that version.
bool avant(uint32_t a, uint32_t b, uint32_t c)
{
    return VersionAnterieureA(VersionBaseLue(), a, b, c, 0, 3);
}

std::string NomBase()
{
    TSupNetBase* b = BaseModele();
    return b ? b->NomCourt() : std::string();
}

std::string TrimDossier(const std::string& s)
{
    return Trim(s).substr(0, 255);
}

// Before 3.0.0 a label takes 7 bytes, a length and six characters, and its visibility comes from
// the caller; later it takes 9 bytes with the visibility included.
void LireLibelleHeure(TLecteur& l, TypeLibelleHeure& e, bool visible)
{
    if (avant(3, 0, 0)) {
        std::memcpy(&e.Libelle, l.Lire(7), 7);
        e.Ecran = e.Impression = visible ? 1 : 0;
    } else {
        std::memcpy(&e, l.Lire(9), 9);
    }
    // Only six characters are stored, so a larger length byte would make later uses run past them.
    if (e.Libelle.Longueur > 6)
        e.Libelle.Longueur = 6;
    // Pads the hour: " 8h00" becomes "08h00".
    if (e.Libelle.Longueur >= 1 && e.Libelle.Car[0] == ' ')
        e.Libelle.Car[0] = '0';
}

// A run of counters that moves from its index in an old block to its index in the current array.
struct TCopie {
    int debutStocke, debutIndex, nombre;
};

// Rebuilds the 42 counters from shorter arrays of older versions. In the 100-byte form, {5, 8, 7}
// sends stored counters 5 to 11 to indexes 8 to 14, while stored counter 4 is in no run and is
// dropped. Indexes that no run fills stay 0, as they all do before 3.0.0, where nothing is read.
void LireDerniersIdentifiants(TLecteur& l)
{
    DerniersIdentifiants.fill(0);
    if (avant(3, 0, 0))
        return;
    std::vector<TCopie> copies;
    std::size_t taille;
    if (avant(3, 1, 7)) {
        taille = 100;
        copies = {{0, 0, 4}, {5, 8, 7}, {12, 17, 4}, {16, 26, 1}, {17, 25, 1}, {18, 27, 4}, {22, 32, 2}, {24, 35, 1}};
    } else if (avant(3, 1, 99)) {
        taille = 116;
        copies = {{0, 0, 4}, {5, 8, 7}, {12, 17, 4}, {17, 26, 1}, {18, 23, 3}, {21, 27, 4}, {25, 32, 4}};
    } else if (avant(4, 0, 6)) {
        taille = 140;
        copies = {{0, 0, 4}, {4, 5, 3}, {8, 8, 7}, {15, 17, 4}, {19, 22, 9}, {28, 32, 7}};
    } else if (avant(4, 0, 99)) {
        taille = 144;
        copies = {{0, 0, 8}, {9, 8, 7}, {16, 17, 4}, {20, 22, 9}, {29, 32, 7}};
    } else {
        taille = 168;
        copies = {{0, 0, 42}};
    }
    // The whole array is consumed at once, so counters left out of the runs still move the cursor
    // and the next item stays aligned.
    const uint8_t* p = l.Lire(taille);
    for (const auto& c : copies)
        for (int k = 0; k < c.nombre; ++k)
            DerniersIdentifiants[static_cast<std::size_t>(c.debutIndex + k)] =
                LireU32(p + 4 * (c.debutStocke + k));
}

void LireParametresSauvegardeArchivage(TLecteur& l)
{
    TParametresBase& pb = ParametresBase();
    auto& s = pb.ParametresSauvegardeServeur;
    s.Actif = l.Octet() != 0;
    s.Intervalle = l.Entier();
    // A stored interval of 0 is raised to 1.
    if (s.Intervalle == 0)
        s.Intervalle = 1;
    s.Dossier = TrimDossier(l.Chaine().substr(0, 255));
    s.Prochaine = l.Reel();
    auto& a = pb.ParametresArchivageServeur;
    a.Actif = l.Octet() != 0;
    a.Heure = l.Reel();
    a.JoursConserves = l.Entier();
    a.Dossier = TrimDossier(l.Chaine().substr(0, 255));
    a.Prochaine = l.Reel();
}

void SauterAnciennesPublications(TLecteur& l)
{
    l.Sauter(1319);
    if (!avant(3, 1, 4))
        l.Sauter(31);
    if (!avant(3, 1, 6))
        l.Sauter(6);
    // The former publication records: nothing uses them, they are passed over.
    if (l.Reste() < 8)
        return;
    const uint32_t n = l.Cardinal();
    l.Entier();
    // Stopping when fewer than 8 bytes remain keeps an excessive count from raising. For the
    // versions that come here this is the last item read.
    for (uint32_t i = 0; i < n && l.Reste() >= 8; ++i)
        l.Sauter(8);
}

} // namespace

// Fills three places of the day and two fixed values from PlacesParJour, so the grid must be set
// first. With 20 places they are 1, 10 and 19; the max calls keep them at least two apart on very
// small grids.
void OptionsSitesParDefaut()
{
    OptionsSites.assign(36, 0);
    const int32_t n = static_cast<int32_t>(PlacesParJour);
    const int32_t p1 = 1;
    const int32_t p2 = std::max(n / 2, p1 + 2);
    const int32_t p3 = std::max(n, p2 + 3) - 1;
    PoserI32(&OptionsSites[8], p1);
    PoserI32(&OptionsSites[16], p2);
    PoserI32(&OptionsSites[24], p3);
    PoserI32(&OptionsSites[28], 3);
    PoserI32(&OptionsSites[32], 3);
}

std::string NomParDefautHTML(const std::string& nomFichierBase)
{
    // In the program's data folder rather than beside the executable.
    const std::string dossier = platform::dataFolder();
    std::string nom = std::filesystem::path(nomFichierBase).stem().string();
    // Also strips control characters, which compare below the space; the unsigned cast keeps
    // accented bytes from counting as negative and being stripped too.
    while (!nom.empty() && static_cast<unsigned char>(nom.back()) <= ' ')
        nom.pop_back();
    // No separator is added after the folder, so dataFolder has to end with one.
    return dossier + "Dossier_HTML/" + nom + "/index.htm";
}

// Moves the day bits up by one, bit 0 becoming bit 1: 0x1F gives 0x3E. Bit 7 is dropped and bit 0
// ends up clear.
uint8_t ConvertirJoursOuvres(uint8_t jours)
{
    return static_cast<uint8_t>((jours & 0x7F) << 1);
}

// Writing has side effects: it can change the version of the base, or the global version when
// there is no base, and it trims the two folder settings in place.
std::vector<uint8_t> EcrirePreferences()
{
    const TypeVersion v = VersionProgrammeModele();
    if (TSupNetBase* base = BaseModele()) {
        // Tables already read keep their records: a base read in another
        // version is not redeclared under them.
        if (!base->BaseLue || VersionsIdentiques(base->Version(), v, 3))
            base->ChangerVersion(v);
    } else {
        VersionBaseLue() = v;
    }
    TParametresBase& pb = ParametresBase();
    TEcrivain e;
    // Offsets that get no value below, such as 16 or 42, are written as zero.
    uint8_t h[64] = {};
    // Offsets are in bytes, and a value keeps only its low 16 bits.
    auto mot = [&](int offset, uint32_t valeur) { PoserU16(h + offset, static_cast<uint16_t>(valeur)); };
    mot(0, v.Parties[0]);
    mot(2, v.Parties[1]);
    mot(4, v.Parties[2]);
    mot(6, PlacesParJour);
    mot(8, NbJours);
    mot(10, HeuresParJour);
    mot(12, pb.JoursOuvres());
    mot(14, static_cast<uint32_t>(PlaceDemiJournee));
    mot(18, static_cast<uint32_t>(EspacementMinimumClasse));
    mot(20, static_cast<uint32_t>(EspacementMinimumProfesseur));
    mot(22, v.Parties[3]);
    mot(28, ApportProfesseurAnnuel ? 1 : 0);
    mot(32, static_cast<uint32_t>(NbMoisProfesseurParDefaut));
    mot(34, ActivationDemiPension ? 1 : 0);
    mot(36, DebutDemiPension);
    mot(38, FinDemiPension);
    mot(40, DureeServiceDemiPension);
    mot(44, RegroupementAutourDP ? 1 : 0);
    mot(46, OptionUtilisateurParDefaut);
    mot(48, GestionParEleves ? 1 : 0);
    mot(50, GestionEffectif ? 1 : 0);
    e.Octets(h, 64);
    for (int32_t x : {ApportProfesseurParDefaut, SeuilHSSProfesseur, MaxHSSProfesseur, SeuilHSAProfesseur,
                      MaxHSAProfesseur, CycleT1Professeur, T3MinHSProfesseur})
        e.Entier(x);
    e.Reel(pb.PremiereDate);
    e.Octets(pb.DomaineVerrouillage.octets, 7);
    e.Octets(ValeursTests.data(), ValeursTests.size());
    const auto& bloc = LibellesHeures();
    for (uint32_t i = 0; i < PlacesParJour && i <= MaxPlacesParJour; ++i) {
        e.Octets(&bloc[0][i], 9);
        e.Octets(&bloc[1][i], 9);
    }
    for (uint32_t x : DerniersIdentifiants)
        e.Entier(static_cast<int32_t>(x));
    e.Octet(GenresRessourcesDemiPension);
    e.Chaine(pb.FichierHTML);
    e.Octet(pb.OptionAffichageHTML);
    uint8_t nom[256];
    EcrireChaineCourte(NomEtablissement, nom, 255);
    e.Octets(nom, 256);
    auto& s = pb.ParametresSauvegardeServeur;
    auto& a = pb.ParametresArchivageServeur;
    s.Dossier = TrimDossier(s.Dossier);
    a.Dossier = TrimDossier(a.Dossier);
    e.Octet(s.Actif ? 1 : 0);
    e.Entier(s.Intervalle);
    e.Chaine(s.Dossier);
    e.Reel(s.Prochaine);
    e.Octet(a.Actif ? 1 : 0);
    e.Reel(a.Heure);
    e.Entier(a.JoursConserves);
    e.Chaine(a.Dossier);
    e.Reel(a.Prochaine);
    e.Octet(pb.ClotureAutomatique);
    e.Octet(ConserverTrace ? 1 : 0);
    e.Entier(JoursConservationJournal);
    e.Octets(OptionsSites.data(), 36);
    // These 17 bytes carry no setting. The reader takes them as a byte, an empty string, four
    // bytes and eight bytes, and drops them all.
    e.Octet(0);
    e.Entier(0);
    e.Entier(0);
    e.Reel(0);
    e.Octet(pb.LienSelonAutresClasses);
    const auto& x = pb.ParametresExportAuto;
    e.Chaine(x.Fichier);
    e.Octet(x.Actif ? 1 : 0);
    e.Octet(x.Option2);
    e.Reel(x.Heure);
    e.Entier(x.Periode);
    e.Octet(x.Option3);
    e.Octet(pb.ActivationModulesEtCursus ? 1 : 0);
    e.Octet(pb.ActivationCFA ? 1 : 0);
    // Closes the block with the length 4, then a byte 3 and FIN. LirePreferences does not read
    // these 8 bytes, so the position it returns falls short of the block's size.
    e.Entier(4);
    e.Octets("\x03" "FIN", 4);
    return e.d;
}

std::size_t LirePreferences(std::span<const uint8_t> bloc)
{
    TLecteur l(bloc);
    if (bloc.size() < 64)
        throw EPreferences("Bloc de pr\xE9" "f\xE9rences tronqu\xE9 (en-t\xEAte)");
    uint16_t h[32];
    const uint8_t* ph = l.Lire(64);
    for (int i = 0; i < 32; ++i)
        h[i] = LireU16(ph + 2 * i);
    auto octet = [&](int offset) { return static_cast<uint8_t>(h[offset / 2] & 0xFF); };
    auto mot = [&](int offset) { return h[offset / 2]; };
    // Blocks of major version 1 skip these checks because their grid words are never applied.
    if (mot(0) != 1) {
        if (mot(6) == 0 || mot(6) > MaxPlacesParJour)
            throw EPreferences("Bloc de pr\xE9" "f\xE9rences refus\xE9 : " + std::to_string(mot(6)) + " places par jour");
        // HeuresParJour divides PlacesParJour below; this range rules out a division by zero and a
        // result of 0.
        if (mot(10) == 0 || mot(10) > mot(6))
            throw EPreferences("Bloc de pr\xE9" "f\xE9rences refus\xE9 : " + std::to_string(mot(10)) + " heures par jour pour " +
                               std::to_string(mot(6)) + " places");
    }

    TSupNetBase* base = BaseModele();
    TParametresBase& pb = ParametresBase();
    pb.SetEnApplication(true);
    // Clears the flag on the way out even when a truncated block raises halfway. Settings applied
    // before that point are not rolled back.
    struct TFin {
        TParametresBase& pb;
        ~TFin() { pb.SetEnApplication(false); }
    } fin{pb};
    // Cleared first so the state cannot linger from an earlier read; it is added again below only
    // for blocks earlier than 6.0.7 whose major version is not 1.
    if (base)
        base->RetirerEtat(EtatFichierAbsentPermis);
    // Must run before the items are read, since it would otherwise overwrite them. Items the
    // block's version lacks can then keep these values.
    ParametresParDefaut();

    TypeVersion version;
    version.Parties = {mot(0), mot(2), mot(4), 0};
    {
        TypeVersion essai = version;
        // The fourth part is taken from offset 22 only from 3.1.1 on; for older blocks it stays 0.
        if (!VersionAnterieureA(essai, 3, 1, 1, 0, 3))
            version.Parties[3] = mot(22);
    }
    if (base)
        base->ChangerVersion(version);
    VersionBaseLue() = version;

    // A lambda, so that an early return for an old version skips only the rest of this group and
    // reading goes on with the items after it.
    [&] {
        if (mot(0) == 1)
            return;
        if (avant(6, 0, 7))
            if (base)
                base->AjouterEtat(EtatFichierAbsentPermis);
        PlacesParJour = mot(6);
        NbJours = mot(8);
        IndexDernierJour = NbJours - 1;
        HeuresParJour = mot(10);
        // Whole division: 20 places for 10 hours give 2 places per hour.
        PlacesParHeure = PlacesParJour / HeuresParJour;
        PlaceDemiJournee = mot(14);
        // From 4.0.99 the day mask is used as stored, from 3.0.0 it is shifted first, and before
        // that it is not read: the oldest blocks keep the teacher contribution in this same word.
        if (!avant(4, 0, 99))
            pb.SetJoursOuvres(octet(12));
        else if (!avant(3, 0, 0))
            pb.SetJoursOuvres(ConvertirJoursOuvres(octet(12)));
        if (PlaceDemiJournee > static_cast<int32_t>(PlacesParJour))
            PlaceDemiJournee = static_cast<int32_t>(PlacesParJour / 2);
        ValiderDemiPension(false);
        EspacementMinimumClasse = mot(18);
        EspacementMinimumProfesseur = !avant(3, 0, 5) ? mot(20) : 0;
        GestionParEleves = !avant(3, 1, 99) ? octet(48) != 0 : false;
        GestionEffectif = !avant(4, 0, 3) ? octet(50) != 0 : true;
        // Before 2.0.86 the word is multiplied by 52, so 10 becomes 520; up to 2.0.91 it is taken
        // as is. Neither case consumes any byte after the header.
        if (avant(2, 0, 86)) {
            ApportProfesseurParDefaut = mot(12) * 52;
            return;
        }
        ApportProfesseurAnnuel = mot(28) == 1;
        if (avant(2, 0, 91)) {
            ApportProfesseurParDefaut = mot(12);
            return;
        }
        if (!avant(3, 0, 0)) {
            ActivationDemiPension = octet(34) != 0;
            DebutDemiPension = mot(36);
            FinDemiPension = mot(38);
            DureeServiceDemiPension = mot(40);
            RegroupementAutourDP = octet(44) != 0;
            OptionUtilisateurParDefaut = octet(46);
            ValiderDemiPension(true);
        }
        // From 2.0.91 on, the contribution is the first item after the header, and the version
        // tests around these integers decide how far the cursor moves.
        ApportProfesseurParDefaut = l.Entier();
        if (avant(3, 1, 6))
            l.Sauter(4);
        if (!avant(2, 0, 104))
            NbMoisProfesseurParDefaut = mot(32);
        if (avant(2, 0, 94))
            return;
        SeuilHSSProfesseur = l.Entier();
        if (avant(2, 0, 96))
            return;
        MaxHSSProfesseur = l.Entier();
        SeuilHSAProfesseur = l.Entier();
        MaxHSAProfesseur = l.Entier();
        if (!avant(2, 0, 108) && avant(3, 1, 6))
            AncienMaxT1Semaine = l.Entier();
        if (avant(3, 1, 6))
            AncienMaxT1Cycle = l.Entier();
        CycleT1Professeur = l.Entier();
        if (!avant(2, 0, 98))
            T3MinHSProfesseur = l.Entier();
    }();

    PlacesParHeureGrille = PlacesParHeure;
    CalculerGrilleDerivee();

    if (avant(3, 0, 0))
        l.Sauter(172);
    pb.SetPremiereDate(l.Reel());
    if (avant(2, 0, 77)) {
        pb.SetDomaineVerrouillage(TypeDomaineHebdomadaire{});
    } else if (avant(2, 0, 93)) {
        const double d = l.Reel();
        // This older form holds a date, turned into a number of locked weeks: 24 days after
        // PremiereDate gives 3.43, cut to 3 by the cast, with 52 as the ceiling. PremiereDate must
        // therefore be read first.
        const double semaines = std::trunc(d - pb.PremiereDate) / 7;
        TypeDomaineHebdomadaire r;
        if (semaines > 0)
            TMethodesDomaine::PremieresSemaines(TypeDomaineHebdomadaire::Tout(),
                                                static_cast<uint32_t>(std::min(semaines, 52.0)), r);
        pb.SetDomaineVerrouillage(r);
    } else {
        TypeDomaineHebdomadaire r;
        std::memcpy(r.octets, l.Lire(7), 7);
        pb.SetDomaineVerrouillage(r);
    }
    if (!avant(3, 1, 0) && avant(4, 0, 99))
        l.Sauter(7);
    if (avant(4, 0, 99))
        l.Sauter(14);
    if (!avant(3, 1, 1))
        std::memcpy(ValeursTests.data(), l.Lire(20), 20);

    auto& libelles = LibellesHeures();
    // Avoids a modulo by zero in the loop.
    const uint32_t pph = PlacesParHeure ? PlacesParHeure : 1;
    // The number of labels is not stored; it follows from the grid, so a wrong grid would shift
    // everything after them. The visibility passed here serves blocks before 3.0.0: start labels
    // show at the first place of each hour (0, 2, 4 with 2 places per hour), end labels only at
    // the last place of the day.
    for (uint32_t i = 0; i <= IndexDernierePlaceJour && i < MaxPlacesParJour; ++i) {
        LireLibelleHeure(l, libelles[0][i], i % pph == 0);
        LireLibelleHeure(l, libelles[1][i], i == IndexDernierePlaceJour);
    }
    AlignerVisibiliteLibellesFin();

    if (avant(2, 0, 12))
        l.Sauter(36);
    LireDerniersIdentifiants(l);
    if (base)
        base->ForcerRedeclarationTables();

    GenresRessourcesDemiPension = avant(3, 0, 5) ? 29 : l.Octet();
    if (avant(3, 0, 7)) {
        pb.FichierHTML = NomParDefautHTML(NomBase());
    } else {
        std::string s = l.Chaine();
        // A blank stored path also gets the default; any other is kept untrimmed.
        pb.FichierHTML = Trim(s).empty() ? NomParDefautHTML(NomBase()) : s;
    }
    if (!avant(4, 0, 12))
        pb.SetOptionAffichageHTML(l.Octet() != 0);
    NomEtablissement = avant(3, 0, 13) ? std::string(NomEtablissementParDefaut) : LireChaineCourte(l.Lire(256), 255);
    if (!avant(3, 0, 31))
        LireParametresSauvegardeArchivage(l);
    if (!avant(3, 1, 2) && avant(3, 1, 99))
        SauterAnciennesPublications(l);
    pb.SetClotureAutomatique(avant(4, 0, 5) ? 0 : l.Octet());
    ConserverTrace = avant(4, 0, 5) ? false : l.Octet() != 0;
    JoursConservationJournal = avant(4, 0, 5) ? 5 : l.Entier();
    if (!avant(4, 0, 7) && avant(4, 0, 99))
        l.Sauter(1);
    if (!avant(4, 0, 99)) {
        const uint8_t* o = l.Lire(36);
        OptionsSites.assign(o, o + 36);
        l.Octet();
        // Read as a string so that a non-empty one is skipped by its own length.
        l.Chaine();
        l.Sauter(4);
        l.Sauter(8);
    } else {
        // Older blocks have no such bytes, so they are derived from the grid read above.
        OptionsSitesParDefaut();
    }
    pb.SetLienSelonAutresClasses(avant(4, 0, 99) ? 0 : l.Octet());
    if (!avant(5, 0, 4)) {
        TypeParametresExportAuto x;
        x.Fichier = l.Chaine().substr(0, 255);
        x.Actif = l.Octet() != 0;
        x.Option2 = l.Octet();
        x.Heure = l.Reel();
        x.Periode = l.Entier();
        // Blocks from 5.0.4 up to 6.0.5 lack this last byte, and 1 stands in for it.
        x.Option3 = !avant(6, 0, 5) ? l.Octet() : 1;
        pb.SetParametresExportAuto(x);
    }
    if (!avant(5, 0, 6))
        pb.SetActivationModulesEtCursus(l.Octet() != 0);
    pb.SetActivationCFA(!avant(5, 0, 99) ? l.Octet() != 0 : 0);
    return l.Position();
}
