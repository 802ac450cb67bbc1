/*
 * Builds a translation table from two kinds of text and answers look-ups by key or by resource
 * identifier. The CHAINES entries go in first, then each DRC map attaches its identifiers to the
 * keys already there or adds default texts. A language change fills a second table aside and swaps
 * it in later, so look-ups keep the old texts until then. The free functions share one counted
 * instance, created at the first look-up, and one recursive lock covers the instance, its count
 * and its look-ups.
 */
#include "localisation/Traduction.h"

#include "localisation/ChangementDeLangue.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/Collation.h"
#include "runtime/EntiteSgml.h"
#include "runtime/RetourChariot.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <atomic>

// ---------------------------------------------------------------------------
// Table

bool TTableTraductions::AvantParCle(std::uint32_t a, std::uint32_t b) const
{
    // Equal keys are ordered by article number, which grows with creation: if articles 0 and 3
    // have the same key, 0 comes first and is the one ChercherCle returns.
    int c = collation::compare(articles_[a]->Cle, articles_[b]->Cle, collation::Mode::String);
    return c != 0 ? c < 0 : a < b;
}

bool TTableTraductions::AvantParRessource(std::uint32_t a, std::uint32_t b) const
{
    const TTraduction& x = *articles_[a];
    const TTraduction& y = *articles_[b];
    if (x.IdRessource != y.IdRessource)
        return x.IdRessource < y.IdRessource;
    if (x.Module != y.Module)
        return x.Module < y.Module;
    return a < b;
}

bool TTableTraductions::Creer(TTraduction traduction)
{
    // The pair (0, 0) skips the test because every translation known by key alone shares it.
    if ((traduction.IdRessource != 0 || traduction.Module != 0) &&
        ChercherRessource(traduction.IdRessource, traduction.Module))
        return false;
    auto numero = static_cast<std::uint32_t>(articles_.size());
    // The article must be stored before the index searches, since both comparisons read
    // articles_[numero]. Numbers are positions in articles_, so removing or reordering articles
    // would break both indexes; the unique_ptr keeps a returned TTraduction* valid when the vector
    // grows.
    articles_.push_back(std::make_unique<TTraduction>(std::move(traduction)));
    parCle_.insert(std::upper_bound(parCle_.begin(), parCle_.end(), numero,
                                    [this](std::uint32_t a, std::uint32_t b) { return AvantParCle(a, b); }),
                   numero);
    parRessource_.insert(
        std::upper_bound(parRessource_.begin(), parRessource_.end(), numero,
                         [this](std::uint32_t a, std::uint32_t b) { return AvantParRessource(a, b); }),
        numero);
    return true;
}

TTraduction* TTableTraductions::ChercherCle(std::string_view cle)
{
    auto it = std::partition_point(parCle_.begin(), parCle_.end(), [&](std::uint32_t n) {
        return collation::compare(articles_[n]->Cle, cle, collation::Mode::String) < 0;
    });
    if (it == parCle_.end() || collation::compare(articles_[*it]->Cle, cle, collation::Mode::String) != 0)
        return nullptr;
    return articles_[*it].get();
}

TTraduction* TTableTraductions::ChercherRessource(std::int32_t identifiant, TModuleHandle module)
{
    auto it = std::partition_point(parRessource_.begin(), parRessource_.end(), [&](std::uint32_t n) {
        const TTraduction& t = *articles_[n];
        return t.IdRessource != identifiant ? t.IdRessource < identifiant : t.Module < module;
    });
    if (it == parRessource_.end())
        return nullptr;
    // For (0, 0) this is the key-only translation with the lowest number, which
    // ModuleDeRessourcesValide relies on.
    TTraduction* t = articles_[*it].get();
    return t->IdRessource == identifiant && t->Module == module ? t : nullptr;
}

bool TTableTraductions::AttribuerRessource(TTraduction& traduction, std::int32_t identifiant,
                                           TModuleHandle module)
{
    TTraduction* autre = ChercherRessource(identifiant, module);
    if (autre == &traduction)
        return true;
    if (autre && (identifiant != 0 || module != 0))
        return false;
    auto trouve = std::find_if(articles_.begin(), articles_.end(),
                               [&](const auto& p) { return p.get() == &traduction; });
    if (trouve == articles_.end())
        return false;
    auto numero = static_cast<std::uint32_t>(trouve - articles_.begin());
    // The number leaves the index and goes back in through a fresh search. If the pair were
    // changed in place, the index would no longer be sorted and the binary searches could miss
    // entries.
    parRessource_.erase(std::find(parRessource_.begin(), parRessource_.end(), numero));
    traduction.IdRessource = identifiant;
    traduction.Module = module;
    parRessource_.insert(
        std::upper_bound(parRessource_.begin(), parRessource_.end(), numero,
                         [this](std::uint32_t a, std::uint32_t b) { return AvantParRessource(a, b); }),
        numero);
    return true;
}

// ---------------------------------------------------------------------------
// Sources

namespace {

// Gives each entry of a CHAINES text to `lire`, in text order, one at a
// time: a module's texts are loaded without a list of them all beside the
// table they go into.
template <class Lecteur>
void ParcourirEntreesChaines(std::string_view chaines, Lecteur&& lire)
{
    static const std::string_view ouverture = "cle=\"";
    static const std::string_view milieu = "\">";
    static const std::string_view fermeture = "</chaine>";
    std::size_t pos = 0;
    for (;;) {
        std::size_t debut = chaines.find(ouverture, pos);
        if (debut == std::string_view::npos)
            break;
        debut += ouverture.size();
        std::size_t m = chaines.find(milieu, debut);
        if (m == std::string_view::npos)
            break;
        std::size_t f = chaines.find(fermeture, m + milieu.size());
        if (f == std::string_view::npos)
            break;
        // Set before decoding, so that an entry that fails to decode is passed over instead of
        // being read again forever.
        pos = f + fermeture.size();
        // The key: its entities decoded, in Windows-1252; the text: its line
        // breaks made CR LF, then its entities decoded.
        TEntreeChaines e;
        // Conversion works on the raw text, so a line break that only appears when an entity is
        // decoded keeps its form.
        const std::string texte =
            ConvertirRetoursChariot(chaines.substr(m + milieu.size(), f - m - milieu.size()), RC_CRLF);
        try {
            e.Cle = TChaineUnicode::DepuisUTF8(DecoderEntitesXml(chaines.substr(debut, m - debut)), 1252);
            e.TexteUTF8 = DecoderEntitesXml(texte);
        } catch (const std::exception&) {
            continue; // an entry that cannot be decoded is left out
        }
        lire(e);
    }
}

} // namespace

std::vector<TEntreeChaines> LireEntreesChaines(std::string_view chaines)
{
    std::vector<TEntreeChaines> entrees;
    ParcourirEntreesChaines(chaines, [&](TEntreeChaines& e) { entrees.push_back(std::move(e)); });
    return entrees;
}

// The cursor moves only when a text is found, so a missing name does not disturb the next search.
// It never goes back, so names have to be asked for in the order of their texts in the map.
std::string TexteParDefautDRC(std::string_view nom, std::string_view drc, std::size_t& curseur)
{
    std::string motif = "\t" + std::string(nom) + ",\t\"";
    std::size_t debut = curseur <= drc.size() ? drc.find(motif, curseur) : std::string_view::npos;
    if (debut == std::string_view::npos)
        return {};
    std::size_t pos = debut + motif.size();
    std::string texte;
    for (;;) {
        std::size_t barre = drc.find('\\', pos);
        std::size_t guillemet = drc.find('"', pos);
        if (guillemet == std::string_view::npos) {
            // Unterminated text: keep what is there, move to the end.
            texte.append(drc.substr(pos));
            curseur = drc.size();
            break;
        }
        // A backslash ahead of the next quote takes the character after it as text, with r and n
        // giving CR and LF. In a\"b" the backslash at 1 precedes the quote at 2, so that quote is
        // kept and reading resumes at 3; the quote at 4 ends the text and the cursor goes to 5.
        if (barre != std::string_view::npos && barre < guillemet) {
            texte.append(drc.substr(pos, barre - pos));
            if (barre + 1 < drc.size()) {
                char c = drc[barre + 1];
                texte.push_back(c == 'r' ? '\r' : c == 'n' ? '\n' : c);
            }
            pos = barre + 2;
            continue;
        }
        texte.append(drc.substr(pos, guillemet - pos));
        curseur = guillemet + 1;
        break;
    }
    // Done once the escapes are resolved, so that breaks written as \n become CR LF too.
    return ConvertirRetoursChariot(texte, RC_CRLF);
}

// ---------------------------------------------------------------------------
// Dictionary

struct TDictionnaire::Notifiable : INotifiableLangue {
    // The pointer back to the dictionary is not owned; the dictionary's destructor ends the
    // subscription before this object goes away.
    explicit Notifiable(TDictionnaire* d) : dictionnaire(d) {}
    bool PreparerLangue(TModuleHandle module) override { return dictionnaire->PreparerLangue(module); }
    void AppliquerLangue(TModuleHandle module) override { dictionnaire->AppliquerLangue(module); }
    TDictionnaire* dictionnaire;
};

TDictionnaire::TDictionnaire()
    : courante_(std::make_unique<TTableTraductions>())
{
    // The program is prepared: its resource-string map is built in, so the
    // start of translation has nothing to install. The language module is
    // chosen at the first look-up of the program's resources.
    ChargerChaines(ModuleRessourcesDe(HInstanceProgramme), *courante_);
    // The maps must come after the CHAINES text. In the other order each default text would be
    // created first, and since equal keys keep their creation order, ChercherCle would return the
    // default instead of the translation.
    ChargerTousLesDRC(*courante_);
    notifiable_ = std::make_shared<Notifiable>(this);
    TChangementDeLangue::Abonner(notifiable_.get());
}

TDictionnaire::~TDictionnaire()
{
    TChangementDeLangue::Desabonner(notifiable_.get());
}

void TDictionnaire::ChargerChaines(TModuleHandle module, TTableTraductions& table)
{
    // Held until the end of the reading: the view points into the module's content, which this
    // value keeps alive even if the module is freed.
    const TTexteModule chaines = ChainesDuModule(module);
    if (chaines.Texte.empty())
        return;
    ParcourirEntreesChaines(chaines.Texte, [&](TEntreeChaines& e) {
        TTraduction t;
        t.Cle = std::move(e.Cle);
        t.ChaineUnicode = std::make_unique<TChaineUnicode>();
        t.ChaineUnicode->SetChaineUTF8(e.TexteUTF8);
        table.Creer(std::move(t));
    });
}

void TDictionnaire::ChargerDRC(TTableTraductions& table, std::string_view drc, TModuleHandle module)
{
    if (drc.empty())
        return;
    static const std::string_view define = "#define ";
    std::size_t curseur = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t d = drc.find(define, pos);
        if (d == std::string_view::npos)
            break;
        std::size_t debutNom = d + define.size();
        std::size_t espace = drc.find(' ', debutNom);
        std::size_t finLigne = drc.find_first_of("\r\n", debutNom);
        if (espace == std::string_view::npos || (finLigne != std::string_view::npos && espace > finLigne)) {
            pos = debutNom; // no identifier on this line: go on after it
            continue;
        }
        std::string nom(drc.substr(debutNom, espace - debutNom));
        std::size_t finId = espace + 1;
        // Stops after ten digits, the length of 2147483647, the largest 32-bit identifier. A line
        // with no digit there, or with a number that does not convert, is skipped.
        while (finId < drc.size() && finId < espace + 1 + 10 && drc[finId] >= '0' && drc[finId] <= '9')
            ++finId;
        pos = espace + 7;
        int32_t identifiant = 0;
        if (finId == espace + 1 || !TryStrToInt(std::string(drc.substr(espace + 1, finId - espace - 1)), identifiant))
            continue;
        if (TTraduction* t = table.ChercherCle(nom)) {
            // The translated text stays and only gains the identifier; if another translation
            // holds the pair, nothing changes. The cursor is left alone, and the next search for a
            // default text passes over this name's.
            table.AttribuerRessource(*t, identifiant, module);
            continue;
        }
        TTraduction t;
        t.Cle = nom;
        t.IdRessource = identifiant;
        t.Module = module;
        t.ChaineUnicode = std::make_unique<TChaineUnicode>();
        // One cursor serves the whole map, so each search starts after the last text found. A name
        // without a text still gets an entry, with an empty text.
        t.ChaineUnicode->SetChaine(0, TexteParDefautDRC(nom, drc, curseur));
        table.Creer(std::move(t));
    }
}

void TDictionnaire::ChargerTousLesDRC(TTableTraductions& table)
{
    // The program is prepared: it has no separate map file, only the map of
    // each module of the list.
    for (const auto& entree : ListeModules())
        ChargerDRC(table, DRCDuModule(entree.Instance), entree.Instance);
}

bool TDictionnaire::PreparerLangue(TModuleHandle module)
{
    std::lock_guard lock(VerrouDictionnaire());
    auto table = std::make_unique<TTableTraductions>();
    ChargerChaines(module, *table);
    // Tested before the maps are read, because their default texts would fill the table and hide
    // that the module has no CHAINES entry. Refusing here leaves the current table in use.
    if (table->Nombre() == 0)
        return false;
    ChargerTousLesDRC(*table);
    enAttente_ = std::move(table);
    return true;
}

void TDictionnaire::AppliquerLangue(TModuleHandle)
{
    std::lock_guard lock(VerrouDictionnaire());
    // The table was already built for this module, so the switch is only a pointer move. Without a
    // prepared table nothing changes; one left over from an abandoned change is replaced by the
    // next successful PreparerLangue.
    if (enAttente_)
        courante_ = std::move(enAttente_);
}

std::string TDictionnaire::TexteDeCle(std::string_view cle, int pageDeCode)
{
    std::lock_guard lock(VerrouDictionnaire());
    TTraduction* t = courante_->ChercherCle(cle);
    if (!t || !t->ChaineUnicode)
        return {};
    try {
        return t->ChaineUnicode->GetChaine(pageDeCode);
    } catch (const std::exception&) {
        return {};
    }
}

bool TDictionnaire::TexteDeRessource(std::int32_t identifiant, TModuleHandle module, std::string* utf8,
                                     int pageDeCode, std::string* texte)
{
    std::lock_guard lock(VerrouDictionnaire());
    TTraduction* t = courante_->ChercherRessource(identifiant, module);
    if (!t || !t->ChaineUnicode)
        return false;
    try {
        // Each output is optional. If the second conversion throws, the first output may already
        // be written, so callers must ignore both when the result is false.
        if (utf8)
            *utf8 = t->ChaineUnicode->GetChaineUTF8();
        if (texte)
            *texte = t->ChaineUnicode->GetChaine(pageDeCode);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Shared instance

namespace {

// The instance is freed only when the count is 0 and finalisation is set. Finalising with one
// look-up under way leaves the instance to RelacherDictionnaire, which frees it as the count goes
// from 1 to 0. Without the flag a count of 0 keeps it, so the texts are not read again at every
// look-up.
struct EtatPartage {
    TDictionnaire* instance = nullptr;
    int utilisateurs = 0;
    bool finalisation = false;
};

EtatPartage& partage()
{
    static EtatPartage e;
    return e;
}

// Takes the shared instance for one lookup and gives it back.
class Utilisation {
public:
    // The lock is not held between taking the instance and searching it; the count is what keeps a
    // finalisation on another thread from freeing it meanwhile.
    Utilisation() : d_(DictionnairePartage()) {}
    ~Utilisation() { RelacherDictionnaire(); }
    TDictionnaire* operator->() const { return d_; }

private:
    TDictionnaire* d_;
};

} // namespace

std::recursive_mutex& VerrouDictionnaire()
{
    static std::recursive_mutex verrou;
    return verrou;
}

TDictionnaire* DictionnairePartage()
{
    std::lock_guard lock(VerrouDictionnaire());
    EtatPartage& e = partage();
    // If the construction throws, neither the pointer nor the count has changed, and the next call
    // tries again.
    if (!e.instance)
        e.instance = new TDictionnaire();
    ++e.utilisateurs;
    return e.instance;
}

void RelacherDictionnaire()
{
    std::lock_guard lock(VerrouDictionnaire());
    EtatPartage& e = partage();
    if (e.utilisateurs > 0)
        --e.utilisateurs;
    if (e.utilisateurs == 0 && e.finalisation) {
        delete e.instance;
        e.instance = nullptr;
    }
}

void InitialiserDictionnaire()
{
    std::lock_guard lock(VerrouDictionnaire());
    partage().finalisation = false;
}

void FinaliserDictionnaire()
{
    std::lock_guard lock(VerrouDictionnaire());
    EtatPartage& e = partage();
    e.finalisation = true;
    if (e.utilisateurs == 0) {
        delete e.instance;
        e.instance = nullptr;
    }
}

std::string TraduireCle(std::string_view cle, int pageDeCode)
{
    Utilisation d;
    return d->TexteDeCle(cle, pageDeCode);
}

std::string TraduireCleTexte(std::string_view cle)
{
    return TraduireCle(cle, 0);
}

std::string TraduireRessource(std::int32_t identifiant, TModuleHandle module)
{
    Utilisation d;
    std::string utf8;
    return d->TexteDeRessource(identifiant, module, &utf8, 0, nullptr) ? utf8 : std::string();
}

std::string TraduireRessourceEnPage(std::int32_t identifiant, TModuleHandle module, int pageDeCode)
{
    Utilisation d;
    std::string texte;
    return d->TexteDeRessource(identifiant, module, nullptr, pageDeCode, &texte) ? texte : std::string();
}

namespace {
std::atomic<TypeTraducteurCle> gTraducteurEssai{nullptr};
}

TypeTraducteurCle DefinirTraducteurCle(TypeTraducteurCle traducteur)
{
    return gTraducteurEssai.exchange(traducteur);
}

std::string TexteCle(std::string_view cle)
{
    std::string texte;
    if (TypeTraducteurCle essai = gTraducteurEssai.load())
        texte = essai(cle);
    // An empty text counts as no answer at each stage, so a key whose translation is empty comes
    // out as the key itself.
    if (texte.empty())
        texte = TraduireCleTexte(cle);
    return texte.empty() ? std::string(cle) : texte;
}

bool ModuleDeRessourcesValide()
{
    // The second test looks at a single entry, the first key-only translation created, so it also
    // fails when that entry's text is empty. The look-ups go through the shared instance and
    // create it if needed.
    return !TraduireRessource(65535, HInstanceProgramme).empty() && !TraduireRessource(0, 0).empty();
}
