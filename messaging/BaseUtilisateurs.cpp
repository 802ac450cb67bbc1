/*
 * Keeps the users, groups, server profiles and assignments in four in-memory tables, converts
 * their records to and from bytes, and answers password and rights questions about them. Lookups
 * work through each table's current position: a successful search moves it, and the rights queries
 * read whatever it points at, so the order of calls matters. Queries that must not disturb a
 * position hold a TPositionTableUtilisateurs guard, which restores it on leaving. Insertions,
 * modifications and deletions check for conflicts where needed, change the table, set its position
 * and then notify the subscribers. The number of an administration group is also remembered
 * between calls and is reset when a group is modified or deleted.
 */
#include "messaging/BaseUtilisateurs.h"

#include "messaging/ParametresClientServeur.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <algorithm>

namespace {

// Short string: length byte then capacite characters, unused bytes zero.
void poserChaine(std::uint8_t* p, const std::string& s, std::size_t capacite)
{
    // Text beyond the capacity is dropped, which also keeps the length within the single byte at
    // p[0]. With capacite 3, "ABCD" is written as 3, 'A', 'B', 'C'.
    const std::size_t n = std::min(s.size(), capacite);
    p[0] = static_cast<std::uint8_t>(n);
    // The whole field is zeroed before the copy, so a shorter text leaves no trace of the longer
    // one it replaces.
    std::fill(p + 1, p + 1 + capacite, 0);
    std::copy(s.begin(), s.begin() + static_cast<long>(n), p + 1);
}
std::string lireChaine(const std::uint8_t* p, std::size_t capacite)
{
    // The stored length is capped at the capacity, so a length byte of 200 in a 30-character field
    // reads 30 characters and does not run into the next field.
    const std::size_t n = std::min<std::size_t>(p[0], capacite);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}
std::string couper(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Constant-time equality of two byte strings of possibly different lengths.
bool egauxTempsConstant(const std::string& a, const std::string& b)
{
    // The difference in length enters diff first, so "" and a string holding one zero byte compare
    // as different although the padded bytes match.
    unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
    const std::size_t n = std::max(a.size(), b.size());
    // The loop runs over the longer string without stopping at a mismatch; positions past the end
    // of the shorter one count as zero. Returning early would make the duration depend on where
    // the strings differ.
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

void effacer(std::string& s)
{
    // clear() alone would only reset the length, so the characters are overwritten first.
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// Reads a formatter record from bytes; false when it does not read back whole.
template <typename F>
bool lireEnregistrement(const std::uint8_t* p, std::size_t n, F&& lire)
{
    // The bytes are copied into a stream that is rewound before reading, because writing leaves
    // the position at the end. An empty input skips the write and hands the reader an empty
    // stream.
    MemoryStream flux;
    if (n > 0)
        flux.Write(p, static_cast<int64_t>(n));
    flux.SetPosition(0);
    TBinaryFormatter f(&flux, false);
    f.ModeStrict = true;
    try {
        // The callers' lambdas fill a local record here, and the result is assigned only after
        // this function returns true. A record that fails halfway therefore leaves the caller's
        // object as it was.
        lire(f);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

template <typename F>
std::vector<std::uint8_t> ecrireEnregistrement(F&& ecrire)
{
    MemoryStream flux;
    {
        // The inner block ends the formatter's life before the bytes are taken from the stream.
        TBinaryFormatter f(&flux, false);
        ecrire(f);
    }
    return flux.Bytes();
}

void lireLogin(IFormatter& f, std::string& texte, std::size_t max)
{
    // Decodes one TLogin and cuts the clear text to max characters, so the coded readers apply the
    // same limits as the plain ones.
    TLogin l;
    l.Deserialiser(f, nullptr);
    texte = couper(l.ValeurEnClair(), max);
}

} // namespace

// EstMotDePasseVide and VerifierMotDePasse recognise a user without a password by this phrase, so
// an empty password has to pass through here before it is coded into a record.
std::string MotDePasseStocke(const std::string& motDePasse)
{
    return motDePasse.empty() ? ParametresClientServeur::PhraseSansMotDePasse() : motDePasse;
}

// ---- Records ---------------------------------------------------------------

void TypeGroupeUtilisateurs::DefinirDroit(int i, bool v)
{
    if (i < 0 || i > 255)
        return;
    // Right 10, for example, is bit 2 of byte 1, so the mask is 4. ADroit uses the same numbering,
    // and both ignore or deny an index outside 0 to 255.
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (i % 8));
    if (v)
        Droits[i / 8] |= bit;
    else
        Droits[i / 8] &= static_cast<std::uint8_t>(~bit);
}

// Fixed layout: number at 0, name length at 4 with its characters at 5 to 36, type at 37, rights
// at 38 to 69, flag at 70, value at 72, Recu at 76. DepuisOctets reads the same offsets, so the
// two must change together.
std::array<std::uint8_t, TAILLE_GROUPE> TypeGroupeUtilisateurs::VersOctets() const
{
    // The value initialisation zeroes the bytes no field covers, 71 and 77 to 79, so equal groups
    // give equal bytes.
    std::array<std::uint8_t, TAILLE_GROUPE> o{};
    PoserU32(&o[0], Numero);
    poserChaine(&o[4], Nom, 32);
    o[37] = Type;
    std::copy(Droits.begin(), Droits.end(), o.begin() + 38);
    o[70] = Drapeau ? 1 : 0;
    PoserU32(&o[72], Valeur);
    o[76] = Recu ? 1 : 0;
    return o;
}

// The caller must supply at least TAILLE_GROUPE readable bytes, as no length is passed or checked.
TypeGroupeUtilisateurs TypeGroupeUtilisateurs::DepuisOctets(const std::uint8_t* p)
{
    TypeGroupeUtilisateurs g;
    g.Numero = LireU32(p);
    g.Nom = lireChaine(p + 4, 32);
    g.Type = p[37];
    std::copy(p + 38, p + 70, g.Droits.begin());
    g.Drapeau = p[70] != 0;
    g.Valeur = LireU32(p + 72);
    g.Recu = p[76] != 0;
    return g;
}

// The accessors work directly on the stored bytes, leaving the rest of the record untouched. Each
// text takes one length byte plus its capacity, which gives the offsets: 4 + 33 = 37 for the port,
// 37 + 31 = 68 for the text and 68 + 256 = 324 for the second text.
std::uint32_t TypeProfilServeur::Numero() const { return LireU32(&Octets[0]); }
void TypeProfilServeur::DefinirNumero(std::uint32_t n) { PoserU32(&Octets[0], n); }
std::string TypeProfilServeur::Nom() const { return lireChaine(&Octets[4], 32); }
void TypeProfilServeur::DefinirNom(const std::string& s) { poserChaine(&Octets[4], s, 32); }
std::string TypeProfilServeur::Port() const { return lireChaine(&Octets[37], 30); }
void TypeProfilServeur::DefinirPort(const std::string& s) { poserChaine(&Octets[37], s, 30); }
std::string TypeProfilServeur::Texte() const { return lireChaine(&Octets[68], 255); }
void TypeProfilServeur::DefinirTexte(const std::string& s) { poserChaine(&Octets[68], s, 255); }
std::string TypeProfilServeur::Texte2() const { return lireChaine(&Octets[324], 30); }

// Four 32-bit numbers fill bytes 0 to 15 and Recu is byte 16. Bytes 17 to 19 stay zero and
// complete the 20-byte record.
std::array<std::uint8_t, TAILLE_AFFECTATION> TypeAffectation::VersOctets() const
{
    std::array<std::uint8_t, TAILLE_AFFECTATION> o{};
    PoserU32(&o[0], Numero);
    PoserU32(&o[4], Profil);
    PoserU32(&o[8], Groupe);
    PoserU32(&o[12], Utilisateur);
    o[16] = Recu ? 1 : 0;
    return o;
}

TypeAffectation TypeAffectation::DepuisOctets(const std::uint8_t* p)
{
    TypeAffectation a;
    a.Numero = LireU32(p);
    a.Profil = LireU32(p + 4);
    a.Groupe = LireU32(p + 8);
    a.Utilisateur = LireU32(p + 12);
    a.Recu = p[16] != 0;
    return a;
}

// ---- Serialisations ----------------------------------------------------------

std::vector<std::uint8_t> EcrireUtilisateurEnClair(const TypeUtilisateur& u)
{
    // The fields carry no names, so their order is the format: LireUtilisateurEnClair must read
    // them in exactly this sequence. Recu is not written, and a user read back has it false until
    // the caller sets it.
    return ecrireEnregistrement([&](TBinaryFormatter& f) {
        f.EcrireCardinal(u.Numero);
        f.EcrireChaine(couper(u.Affichage, 32));
        f.EcrireChaine(couper(u.Code, 3));
        f.EcrireChaine(couper(u.Nom, 30));
        // u is const, so the password is serialised from a local copy.
        TMotDePasse m = u.MotDePasse;
        m.Serialiser(f, nullptr);
        f.EcrireBooleen(u.MotDePasseModifiable);
        f.EcrireChaine(couper(u.Complement, 20));
        f.EcrireBooleen(u.AutoriseAdministrer);
    });
}

std::vector<std::uint8_t> EcrireUtilisateurCrypte(const TypeUtilisateur& u)
{
    return ecrireEnregistrement([&](TBinaryFormatter& f) {
        f.EcrireCardinal(u.Numero);
        // Only these three texts differ from the plain form, being wrapped in TLogin after they
        // are cut. The password, Complement and the two booleans are written as in
        // EcrireUtilisateurEnClair.
        TLogin(couper(u.Affichage, 32)).Serialiser(f, nullptr);
        TLogin(couper(u.Code, 3)).Serialiser(f, nullptr);
        TLogin(couper(u.Nom, 30)).Serialiser(f, nullptr);
        TMotDePasse m = u.MotDePasse;
        m.Serialiser(f, nullptr);
        f.EcrireBooleen(u.MotDePasseModifiable);
        f.EcrireChaine(couper(u.Complement, 20));
        f.EcrireBooleen(u.AutoriseAdministrer);
    });
}

bool LireUtilisateurEnClair(const std::uint8_t* p, std::size_t n, TypeUtilisateur& resultat)
{
    TypeUtilisateur u;
    if (!lireEnregistrement(p, n, [&](TBinaryFormatter& f) {
            f.LireCardinal(u.Numero);
            f.LireChaine(u.Affichage);
            f.LireChaine(u.Code);
            f.LireChaine(u.Nom);
            u.MotDePasse.Deserialiser(f, nullptr);
            f.LireBooleen(u.MotDePasseModifiable);
            f.LireChaine(u.Complement);
            f.LireBooleen(u.AutoriseAdministrer);
        }))
        return false;
    // The limits are applied again on reading, since the sender may not have cut its texts. A code
    // received as "ABCD" is kept as "ABC".
    u.Affichage = couper(u.Affichage, 32);
    u.Code = couper(u.Code, 3);
    u.Nom = couper(u.Nom, 30);
    u.Complement = couper(u.Complement, 20);
    resultat = std::move(u);
    return true;
}

bool LireUtilisateurCrypte(const std::uint8_t* p, std::size_t n, TypeUtilisateur& resultat)
{
    TypeUtilisateur u;
    if (!lireEnregistrement(p, n, [&](TBinaryFormatter& f) {
            f.LireCardinal(u.Numero);
            lireLogin(f, u.Affichage, 32);
            lireLogin(f, u.Code, 3);
            lireLogin(f, u.Nom, 30);
            u.MotDePasse.Deserialiser(f, nullptr);
            f.LireBooleen(u.MotDePasseModifiable);
            f.LireChaine(u.Complement);
            f.LireBooleen(u.AutoriseAdministrer);
        }))
        return false;
    // The other three texts were already cut by lireLogin, which leaves Complement as the only one
    // to shorten here.
    u.Complement = couper(u.Complement, 20);
    resultat = std::move(u);
    return true;
}

std::vector<std::uint8_t> EcrireGroupeCrypte(const TypeGroupeUtilisateurs& g)
{
    return ecrireEnregistrement([&](TBinaryFormatter& f) {
        f.EcrireCardinal(g.Numero);
        TLogin(couper(g.Nom, 32)).Serialiser(f, nullptr);
        f.EcrireWord(g.Type);
        // Each right is expanded from one bit to one byte. Index 0 is skipped here and in
        // LireGroupeCrypte, so right 0 is not carried by this form and its byte stays zero.
        std::uint8_t droits[256] = {};
        for (int i = 1; i < 256; ++i)
            droits[i] = g.ADroit(i) ? 1 : 0;
        f.EcrireBrut(droits, 256);
        f.EcrireBooleen(g.Drapeau);
        f.EcrireCardinal(g.Valeur);
    });
}

bool LireGroupeCrypte(const std::uint8_t* p, std::size_t n, TypeGroupeUtilisateurs& resultat)
{
    TypeGroupeUtilisateurs g;
    if (!lireEnregistrement(p, n, [&](TBinaryFormatter& f) {
            f.LireCardinal(g.Numero);
            lireLogin(f, g.Nom, 32);
            std::uint16_t type = 0;
            f.LireWord(type);
            g.Type = static_cast<std::uint8_t>(type);
            std::uint8_t droits[256] = {};
            f.LireBrut(droits, 256);
            // A raw read that comes up short is turned into an exception here, before the rights
            // are used; otherwise the zeros of droits would pass for rights that were refused.
            if (f.GetLectureIncomplete())
                throw EReadError("groupe incomplet");
            // Any nonzero byte grants the right. The 255 bytes are packed back into the bits of
            // Droits.
            for (int i = 1; i < 256; ++i)
                g.DefinirDroit(i, droits[i] != 0);
            f.LireBooleen(g.Drapeau);
            f.LireCardinal(g.Valeur);
        }))
        return false;
    resultat = std::move(g);
    return true;
}

// ---- Tables ----------------------------------------------------------------

namespace {
// Lets the table templates read a number from every record type: it is a field in three of them,
// while the specialisation below calls the method that decodes it from a server profile's bytes.
template <typename R>
std::uint32_t numeroDe(const R& r)
{
    return r.Numero;
}
template <>
std::uint32_t numeroDe(const TypeProfilServeur& r)
{
    return r.Numero();
}
} // namespace

// A linear search that does not touch the current position, unlike the Trouver methods of the
// base. With duplicate numbers the first index is returned.
template <typename R>
long TTableUtilisateurs<R>::Chercher(std::uint32_t numero) const
{
    for (std::size_t i = 0; i < enregistrements_.size(); ++i)
        if (numeroDe(enregistrements_[i]) == numero)
            return static_cast<long>(i);
    return -1;
}

template <typename R>
void TTableUtilisateurs<R>::Abonner(const void* proprietaire, TypeNotifierChangement<R> f)
{
    abonnes_.emplace_back(proprietaire, std::move(f));
}

template <typename R>
void TTableUtilisateurs<R>::Desabonner(const void* proprietaire)
{
    for (auto it = abonnes_.begin(); it != abonnes_.end(); ++it)
        if (it->first == proprietaire) {
            // Erasing invalidates the iterator, so the function returns at once. An owner who
            // subscribed twice must call this twice.
            abonnes_.erase(it);
            return;
        }
}

template <typename R>
void TTableUtilisateurs<R>::Notifier(TypeGenreModif genre, std::uint32_t numero, const R* r) const
{
    // The loop runs over a copy, so a callback may subscribe or unsubscribe without invalidating
    // it. Such a change takes effect at the next notification: a subscriber removed during this
    // one is still called if its turn has not come.
    const auto copie = abonnes_;
    for (const auto& a : copie)
        if (a.second)
            a.second(genre, numero, r);
}

// The member templates are defined in this source file, so other source files can link only
// against the instantiations listed here. A table of a new record type needs its own line.
template class TTableUtilisateurs<TypeUtilisateur>;
template class TTableUtilisateurs<TypeGroupeUtilisateurs>;
template class TTableUtilisateurs<TypeProfilServeur>;
template class TTableUtilisateurs<TypeAffectation>;

TBaseUtilisateurs& BaseUtilisateurs()
{
    // Created on the first call and shared by all later ones.
    static TBaseUtilisateurs base;
    return base;
}

namespace {
// Inserts at the end, makes it current, notifies.
template <typename R>
bool inserer(TTableUtilisateurs<R>& t, const R& r)
{
    // Growing the vector can move its elements, so pointers and references to records obtained
    // before an insertion must not be used after it.
    t.Donnees().push_back(r);
    t.DefinirCourant(t.Nombre() - 1);
    // Subscribers receive a pointer to the stored record, already current. It stays valid only
    // until the table next changes, so they must not keep it.
    t.Notifier(GM_Creation, numeroDe(r), t.Courant());
    return true;
}
template <typename R>
bool supprimerCourant(TTableUtilisateurs<R>& t)
{
    R* c = t.Courant();
    if (!c)
        return false;
    // The number is saved first because c no longer designates this record once it is erased.
    const std::uint32_t n = numeroDe(*c);
    t.Donnees().erase(t.Donnees().begin() + static_cast<long>(t.PositionCourante()));
    // The following record has slid into the erased position, so the position is cleared before
    // notifying; otherwise subscribers would find an unrelated record current.
    t.AucunCourant();
    t.Notifier(GM_Suppression, n, nullptr);
    return true;
}
// Makes the first match current. When nothing matches, the position stays where it was, so callers
// must test the result before using Courant().
template <typename R, typename P>
bool trouver(TTableUtilisateurs<R>& t, P&& predicat)
{
    for (std::size_t i = 0; i < t.Nombre(); ++i)
        if (predicat(t.Enregistrement(i))) {
            t.DefinirCourant(i);
            return true;
        }
    return false;
}
// Inserts `r` unless a record has its number or `enConflit` with it; a
// refusal leaves the table without current record.
template <typename R, typename P>
bool insererSansConflit(TTableUtilisateurs<R>& t, const R& r, P&& enConflit)
{
    // All checks come before the insertion, so a refusal adds nothing and notifies nobody.
    for (const auto& x : t.Donnees())
        if (numeroDe(x) == numeroDe(r) || enConflit(x)) {
            t.AucunCourant();
            return false;
        }
    return inserer(t, r);
}
// The index of the record of `r`'s number; -1 when there is none or when
// another record is `enConflit` with `r`.
template <typename R, typename P>
long aRemplacerSansConflit(const TTableUtilisateurs<R>& t, const R& r, P&& enConflit)
{
    const long i = t.Chercher(numeroDe(r));
    if (i < 0)
        return -1;
    // The record being replaced is left out of the comparison, so it can keep its own code or
    // name. Nothing is changed here, and a refused modification leaves the current position alone.
    for (std::size_t j = 0; j < t.Nombre(); ++j)
        if (static_cast<long>(j) != i && enConflit(t.Enregistrement(j)))
            return -1;
    return i;
}
// The group and the user of `a` exist, and an administration group goes
// only to a user allowed to administer; both positions are kept.
bool affectationPermise(TBaseUtilisateurs& b, const TypeAffectation& a)
{
    // The two lookups below move the current user and group so that they can be read together. The
    // guards put both positions back on every return.
    TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
    TPositionTableUtilisateurs<TypeGroupeUtilisateurs> pg(b.Groupes);
    if (!b.TrouverGroupeParNumero(a.Groupe) || !b.TrouverUtilisateurParNumero(a.Utilisateur))
        return false;
    return b.Groupes.Courant()->Type != TG_Administration || b.Utilisateurs.Courant()->AutoriseAdministrer;
}
// What another record may not share with a new or changed one: a user's
// code, or its name when given; a group's name; a server profile's name or
// port; an assignment's (profile, user) pair.
auto conflitUtilisateur(const TypeUtilisateur& u)
{
    // The lambda holds a reference to u, so it must not outlive it; the callers use it within a
    // single call. An empty name is not compared, so several unnamed users can coexist as long as
    // their codes differ.
    return [&u](const TypeUtilisateur& x) {
        return SameText(x.Code, u.Code) || (!u.Nom.empty() && SameText(x.Nom, u.Nom));
    };
}
auto conflitGroupe(const TypeGroupeUtilisateurs& g)
{
    return [&g](const TypeGroupeUtilisateurs& x) { return SameText(x.Nom, g.Nom); };
}
auto conflitProfil(const TypeProfilServeur& p)
{
    // Sharing either the name or the port is enough for a conflict, even when the other one
    // differs.
    return [&p](const TypeProfilServeur& x) { return SameText(x.Nom(), p.Nom()) || SameText(x.Port(), p.Port()); };
}
auto conflitAffectation(const TypeAffectation& a)
{
    // The group is not part of the comparison: a user has at most one assignment per profile, so
    // changing the group means modifying that record rather than inserting a second one.
    return [&a](const TypeAffectation& x) { return x.Profil == a.Profil && x.Utilisateur == a.Utilisateur; };
}
} // namespace

bool TBaseUtilisateurs::InsererUtilisateur(const TypeUtilisateur& u)
{
    return insererSansConflit(Utilisateurs, u, conflitUtilisateur(u));
}

bool TBaseUtilisateurs::ModifierUtilisateur(const TypeUtilisateur& u)
{
    const long i = aRemplacerSansConflit(Utilisateurs, u, conflitUtilisateur(u));
    if (i < 0)
        return false;
    // The fields are copied one by one because the administration permission is computed below and
    // not simply taken from u.
    TypeUtilisateur& r = Utilisateurs.Enregistrement(static_cast<std::size_t>(i));
    r.Affichage = u.Affichage;
    r.Code = u.Code;
    r.Nom = u.Nom;
    r.MotDePasse = u.MotDePasse;
    r.MotDePasseModifiable = u.MotDePasseModifiable;
    r.Complement = u.Complement;
    r.Recu = u.Recu;
    // The record must be current before the next statement, since EstSuperviseur and
    // EstAdministrateurDUnProfil examine the current user. They already see the new code: with
    // u.AutoriseAdministrer false and the code "SPR", the stored value becomes true.
    Utilisateurs.DefinirCourant(static_cast<std::size_t>(i));
    // Allowed to administer: kept when true; true anyway for the supervisor
    // and for a user who administers a server profile.
    r.AutoriseAdministrer = u.AutoriseAdministrer || EstSuperviseur() || EstAdministrateurDUnProfil();
    Utilisateurs.DefinirCourant(static_cast<std::size_t>(i));
    Utilisateurs.Notifier(GM_Modification, r.Numero, &r);
    return true;
}

bool TBaseUtilisateurs::SupprimerUtilisateurCourant() { return supprimerCourant(Utilisateurs); }

bool TBaseUtilisateurs::TrouverUtilisateurParNumero(std::uint32_t n)
{
    return trouver(Utilisateurs, [n](const TypeUtilisateur& u) { return u.Numero == n; });
}
bool TBaseUtilisateurs::TrouverUtilisateurParCode(const std::string& code)
{
    return trouver(Utilisateurs, [&](const TypeUtilisateur& u) { return SameText(u.Code, code); });
}
bool TBaseUtilisateurs::TrouverUtilisateurParNom(const std::string& nom)
{
    return trouver(Utilisateurs, [&](const TypeUtilisateur& u) { return SameText(u.Nom, nom); });
}

void TBaseUtilisateurs::SupprimerTousUtilisateurs(bool garderSuperviseur)
{
    // Goes from last to first so that an erasure shifts only records already visited. Each removal
    // goes through SupprimerUtilisateurCourant, so subscribers hear of every one.
    for (std::size_t i = Utilisateurs.Nombre(); i-- > 0;) {
        if (garderSuperviseur && SameText(Utilisateurs.Enregistrement(i).Code, CODE_SUPERVISEUR))
            continue;
        Utilisateurs.DefinirCourant(i);
        SupprimerUtilisateurCourant();
    }
}

TypeGroupeUtilisateurs TBaseUtilisateurs::PreparerNouveauGroupe()
{
    // Number and name stay at 0 and empty for the caller to fill in before insertion.
    TypeGroupeUtilisateurs g;
    g.Type = TG_Modification;
    // Default rights: every right but the consultation ones (1-33, 50-54).
    for (int i = 1; i <= 33; ++i)
        g.DefinirDroit(i, true);
    for (int i = 50; i <= 54; ++i)
        g.DefinirDroit(i, true);
    g.Valeur = 900;
    // Marks the new group as received, so SupprimerNonRecus keeps it unless MarquerNonRecus clears
    // the flag in between.
    g.Recu = true;
    return g;
}

bool TBaseUtilisateurs::InsererGroupe(const TypeGroupeUtilisateurs& g)
{
    return insererSansConflit(Groupes, g, conflitGroupe(g));
}

bool TBaseUtilisateurs::ModifierGroupe(const TypeGroupeUtilisateurs& g)
{
    const long i = aRemplacerSansConflit(Groupes, g, conflitGroupe(g));
    if (i < 0)
        return false;
    // The whole record is replaced, Recu and all the rights included, so the caller must pass a
    // complete group and not just the changed fields.
    Groupes.Enregistrement(static_cast<std::size_t>(i)) = g;
    Groupes.DefinirCourant(static_cast<std::size_t>(i));
    // The change may affect the group's name or type, on which the choice in
    // PremierGroupeAdministrateur depends, so the remembered number is dropped. This happens
    // before notifying, so a subscriber's query chooses afresh.
    premierGroupeAdmin_ = 0;
    Groupes.Notifier(GM_Modification, g.Numero, Groupes.Courant());
    return true;
}

bool TBaseUtilisateurs::SupprimerGroupeCourant()
{
    // Reset before the deletion because supprimerCourant notifies subscribers, who may ask for the
    // administration group during the call.
    premierGroupeAdmin_ = 0;
    return supprimerCourant(Groupes);
}

bool TBaseUtilisateurs::TrouverGroupeParNumero(std::uint32_t n)
{
    return trouver(Groupes, [n](const TypeGroupeUtilisateurs& g) { return g.Numero == n; });
}
bool TBaseUtilisateurs::TrouverGroupeParNom(const std::string& nom)
{
    return trouver(Groupes, [&](const TypeGroupeUtilisateurs& g) { return SameText(g.Nom, nom); });
}

TypeProfilServeur TBaseUtilisateurs::PreparerNouveauProfilServeur()
{
    // Number, name and port are still zero or empty, and the caller must set them: an empty name
    // or port conflicts with another empty one.
    TypeProfilServeur p;
    p.Octets[374] = 1;
    p.Octets[375] = 1;
    p.Octets[656] = 1;
    return p;
}

bool TBaseUtilisateurs::InsererProfilServeur(const TypeProfilServeur& p)
{
    return insererSansConflit(ProfilsServeurs, p, conflitProfil(p));
}

bool TBaseUtilisateurs::ModifierProfilServeur(const TypeProfilServeur& p)
{
    const long i = aRemplacerSansConflit(ProfilsServeurs, p, conflitProfil(p));
    if (i < 0)
        return false;
    // Replaces all 664 bytes, including those that have no accessor. An edit should therefore
    // start from a copy of the stored profile, or those bytes are lost.
    ProfilsServeurs.Enregistrement(static_cast<std::size_t>(i)) = p;
    ProfilsServeurs.DefinirCourant(static_cast<std::size_t>(i));
    ProfilsServeurs.Notifier(GM_Modification, p.Numero(), ProfilsServeurs.Courant());
    return true;
}

bool TBaseUtilisateurs::SupprimerProfilServeurCourant() { return supprimerCourant(ProfilsServeurs); }

bool TBaseUtilisateurs::TrouverProfilServeurParNumero(std::uint32_t n)
{
    return trouver(ProfilsServeurs, [n](const TypeProfilServeur& p) { return p.Numero() == n; });
}
bool TBaseUtilisateurs::TrouverProfilServeurParNom(const std::string& nom)
{
    return trouver(ProfilsServeurs, [&](const TypeProfilServeur& p) { return SameText(p.Nom(), nom); });
}

void TBaseUtilisateurs::RecreerProfilsServeurs()
{
    // Only empties the table, one deletion notification per profile, and creates nothing. Taking
    // the last record each time avoids shifting the others.
    while (ProfilsServeurs.Nombre() > 0) {
        ProfilsServeurs.DefinirCourant(ProfilsServeurs.Nombre() - 1);
        SupprimerProfilServeurCourant();
    }
}

bool TBaseUtilisateurs::InsererAffectation(const TypeAffectation& a)
{
    // A refusal here leaves the current assignment as it was, whereas a conflict found by
    // insererSansConflit clears it.
    if (!affectationPermise(*this, a))
        return false;
    return insererSansConflit(Affectations, a, conflitAffectation(a));
}

bool TBaseUtilisateurs::ModifierAffectation(const TypeAffectation& a)
{
    // The permission is checked against the new group and user, so moving an existing assignment
    // to an administration group follows the same rule as inserting one.
    if (!affectationPermise(*this, a))
        return false;
    const long i = aRemplacerSansConflit(Affectations, a, conflitAffectation(a));
    if (i < 0)
        return false;
    TypeAffectation& r = Affectations.Enregistrement(static_cast<std::size_t>(i));
    r.Profil = a.Profil;
    r.Groupe = a.Groupe;
    r.Utilisateur = a.Utilisateur;
    r.Recu = a.Recu;
    Affectations.DefinirCourant(static_cast<std::size_t>(i));
    Affectations.Notifier(GM_Modification, r.Numero, &r);
    return true;
}

bool TBaseUtilisateurs::SupprimerAffectationCourante() { return supprimerCourant(Affectations); }

bool TBaseUtilisateurs::TrouverAffectationParNumero(std::uint32_t n)
{
    return trouver(Affectations, [n](const TypeAffectation& a) { return a.Numero == n; });
}
bool TBaseUtilisateurs::TrouverAffectation(std::uint32_t profil, std::uint32_t utilisateur)
{
    return trouver(Affectations,
                   [&](const TypeAffectation& a) { return a.Profil == profil && a.Utilisateur == utilisateur; });
}

void TBaseUtilisateurs::MarquerNonRecus()
{
    // First step of a refresh: clear the flags, insert or modify the records that arrive with Recu
    // set, then call SupprimerNonRecus to drop the rest. Server profiles have no such flag and
    // take no part. Nobody is notified here.
    for (auto& u : Utilisateurs.Donnees())
        u.Recu = false;
    for (auto& g : Groupes.Donnees())
        g.Recu = false;
    for (auto& a : Affectations.Donnees())
        a.Recu = false;
}

void TBaseUtilisateurs::SupprimerNonRecus()
{
    // Indexes run downwards so that an erasure does not shift records still to be examined. The
    // supervisor is kept even when it was not received.
    for (std::size_t i = Utilisateurs.Nombre(); i-- > 0;) {
        const auto& u = Utilisateurs.Enregistrement(i);
        if (!u.Recu && !SameText(u.Code, CODE_SUPERVISEUR)) {
            Utilisateurs.DefinirCourant(i);
            SupprimerUtilisateurCourant();
        }
    }
    for (std::size_t i = Groupes.Nombre(); i-- > 0;)
        if (!Groupes.Enregistrement(i).Recu) {
            Groupes.DefinirCourant(i);
            SupprimerGroupeCourant();
        }
    // Each assignment is judged by its own flag, not by whether its user or group was removed
    // above.
    for (std::size_t i = Affectations.Nombre(); i-- > 0;)
        if (!Affectations.Enregistrement(i).Recu) {
            Affectations.DefinirCourant(i);
            SupprimerAffectationCourante();
        }
}

bool TBaseUtilisateurs::EstSuperviseur()
{
    // Without a current user the answer is false, so callers must select one first.
    const auto* u = Utilisateurs.Courant();
    return u && SameText(u->Code, CODE_SUPERVISEUR);
}

bool TBaseUtilisateurs::EstInvite()
{
    const auto* u = Utilisateurs.Courant();
    return u && SameText(u->Code, CODE_INVITE);
}

bool TBaseUtilisateurs::EstAdministrateurDuProfil(std::uint32_t profil)
{
    if (EstSuperviseur())
        return true;
    // The guest is refused before any assignment is looked at, so even an assignment to an
    // administration group does not make it an administrator.
    if (EstInvite() || !Utilisateurs.Courant())
        return false;
    // The searches below move the current assignment and group, and the guards restore both. The
    // && order matters: each step reads the record that the previous one made current.
    TPositionTableUtilisateurs<TypeAffectation> pa(Affectations);
    TPositionTableUtilisateurs<TypeGroupeUtilisateurs> pg(Groupes);
    return TrouverAffectation(profil, Utilisateurs.Courant()->Numero) &&
           TrouverGroupeParNumero(Affectations.Courant()->Groupe) && Groupes.Courant()->Type == TG_Administration;
}

bool TBaseUtilisateurs::EstAffecteAuProfil(std::uint32_t profil)
{
    // The supervisor and the guest count as assigned to every profile, including one for which no
    // assignment exists.
    if (EstSuperviseur() || EstInvite())
        return true;
    if (!Utilisateurs.Courant())
        return false;
    TPositionTableUtilisateurs<TypeAffectation> pa(Affectations);
    return TrouverAffectation(profil, Utilisateurs.Courant()->Numero);
}

bool TBaseUtilisateurs::EstAdministrateurDUnProfil()
{
    // The supervisor is accepted even when the profile table is empty, a case in which the loop
    // would answer false.
    if (EstSuperviseur())
        return true;
    for (std::size_t i = 0; i < ProfilsServeurs.Nombre(); ++i)
        if (EstAdministrateurDuProfil(ProfilsServeurs.Enregistrement(i).Numero()))
            return true;
    return false;
}

bool TBaseUtilisateurs::EstAffecte()
{
    // Only the supervisor bypasses the table here; the guest, unlike in EstAffecteAuProfil, needs
    // a real assignment.
    if (EstSuperviseur())
        return true;
    const auto* u = Utilisateurs.Courant();
    if (!u)
        return false;
    for (const auto& a : Affectations.Donnees())
        if (a.Utilisateur == u->Numero)
            return true;
    return false;
}

int TBaseUtilisateurs::TypeGroupeSurProfil(std::uint32_t profil)
{
    // GroupeDeLAffectation leaves the group it finds current. The guards undo that once the result
    // has been computed.
    TPositionTableUtilisateurs<TypeGroupeUtilisateurs> pg(Groupes);
    TPositionTableUtilisateurs<TypeAffectation> pa(Affectations);
    if (!GroupeDeLAffectation(profil))
        return 3;
    // Types 0 to 2 are returned unchanged. Any higher type gives 3, the same answer as no group at
    // all.
    return Groupes.Courant()->Type <= 2 ? Groupes.Courant()->Type : 3;
}

bool TBaseUtilisateurs::GroupeDeLAffectation(std::uint32_t profil)
{
    // The supervisor needs no assignment: an administration group is made current in its place.
    // The answer is false when no such group exists.
    if (EstSuperviseur())
        return PremierGroupeAdministrateur();
    const auto* u = Utilisateurs.Courant();
    if (!u)
        return false;
    // Only the assignment position is restored. The current group is deliberately left changed,
    // because it is how the caller receives the group; callers who want it back hold their own
    // guard, as TypeGroupeSurProfil does.
    TPositionTableUtilisateurs<TypeAffectation> pa(Affectations);
    return TrouverAffectation(profil, u->Numero) && TrouverGroupeParNumero(Affectations.Courant()->Groupe);
}

bool TBaseUtilisateurs::AffectationUtilisateur(std::uint32_t utilisateur, std::uint32_t profil)
{
    // On success the user and the group are both left current. If the user exists but the group is
    // not found, the current user has still changed.
    return TrouverUtilisateurParNumero(utilisateur) && GroupeDeLAffectation(profil);
}

bool TBaseUtilisateurs::PremierGroupeAdministrateur()
{
    // A number is remembered rather than an index, since deletions shift indexes; 0 means nothing
    // is remembered. If the number is no longer found, the scan below takes over.
    if (premierGroupeAdmin_ != 0 && TrouverGroupeParNumero(premierGroupeAdmin_))
        return true;
    // Index 0 order is the name order.
    long meilleur = -1;
    for (std::size_t i = 0; i < Groupes.Nombre(); ++i) {
        const auto& g = Groupes.Enregistrement(i);
        // Keeps the smallest name among the administration groups, ignoring case: of "Beta" and
        // "alpha", the second wins wherever it stands in the table. On equal names the earlier
        // record stays.
        if (g.Type == TG_Administration &&
            (meilleur < 0 || CompareText(g.Nom, Groupes.Enregistrement(static_cast<std::size_t>(meilleur)).Nom) < 0))
            meilleur = static_cast<long>(i);
    }
    if (meilleur < 0)
        return false;
    Groupes.DefinirCourant(static_cast<std::size_t>(meilleur));
    premierGroupeAdmin_ = Groupes.Courant()->Numero;
    return true;
}

bool TBaseUtilisateurs::GroupeCourantAdministrateur()
{
    const auto* g = Groupes.Courant();
    return g && g->Type == TG_Administration;
}

bool TBaseUtilisateurs::GroupeCourantInutilise()
{
    const auto* g = Groupes.Courant();
    // No current group gives false, so false means either used or nothing selected.
    if (!g)
        return false;
    for (const auto& a : Affectations.Donnees())
        if (a.Groupe == g->Numero)
            return false;
    return true;
}

bool TBaseUtilisateurs::EstMotDePasseVide(const TMotDePasse& m)
{
    // The password is decoded into a local string, which is overwritten before returning.
    std::string clair = m.ValeurEnClair();
    const bool vide = egauxTempsConstant(clair, ParametresClientServeur::PhraseSansMotDePasse());
    effacer(clair);
    return vide;
}

bool TBaseUtilisateurs::VerifierMotDePasse(const std::string& code, const std::string& motDePasse, int& resultat,
                                           bool accepterSansMotDePasse)
{
    // The user being checked becomes current only for the duration of the check; the previous
    // current user comes back on every return.
    TPositionTableUtilisateurs<TypeUtilisateur> pu(Utilisateurs);
    if (!TrouverUtilisateurParCode(code)) {
        resultat = 1;
        return false;
    }
    std::string stocke = Utilisateurs.Courant()->MotDePasse.ValeurEnClair();
    const std::string& phrase = ParametresClientServeur::PhraseSansMotDePasse();
    const bool sansMotDePasse = egauxTempsConstant(stocke, phrase);
    // With accepterSansMotDePasse, a user without a password is accepted whatever was typed.
    // Without it, the comparison below still runs and accepts an empty entry.
    if (sansMotDePasse && accepterSansMotDePasse) {
        effacer(stocke);
        resultat = 0;
        return true;
    }
    std::string attendu = sansMotDePasse ? std::string() : AnsiUpperCase(stocke);
    // Both sides reduce the phrase to an empty string, so typing the phrase itself counts as
    // typing nothing. Otherwise both are put in upper case: a stored "abc" accepts "ABC" with
    // result 0, while "abd" gives 2.
    std::string donne = egauxTempsConstant(motDePasse, phrase) ? std::string() : AnsiUpperCase(motDePasse);
    const bool ok = egauxTempsConstant(attendu, donne);
    // The three working copies are erased before the result is returned; motDePasse belongs to the
    // caller and is not touched.
    effacer(stocke);
    effacer(attendu);
    effacer(donne);
    resultat = ok ? 0 : 2;
    return ok;
}

void TBaseUtilisateurs::Vider()
{
    // The storage is cleared directly, so no deletion is notified, and the subscriptions remain
    // for later changes. Each position is cleared too, since an old index would point at a record
    // again once the table refills.
    Utilisateurs.Donnees().clear();
    Utilisateurs.AucunCourant();
    Groupes.Donnees().clear();
    Groupes.AucunCourant();
    ProfilsServeurs.Donnees().clear();
    ProfilsServeurs.AucunCourant();
    Affectations.Donnees().clear();
    Affectations.AucunCourant();
    CodeUtilisateurConnecte.clear();
    premierGroupeAdmin_ = 0;
}
