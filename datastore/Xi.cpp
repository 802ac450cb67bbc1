#include "datastore/Xi.h"
#include "datastore/XiEnBloc.h"

#include "platform/LargePages.h"
#include "runtime/EnsembleTrie.h"
#include "runtime/Stockage.h"
#include "runtime/TracerModule.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

thread_local int32_t gStatut = 0;
thread_local int32_t gIndexDoublon = 0;

constexpr int32_t TaillePageMax = 262144;
constexpr int32_t EnregistrementsSansMaximum = 1024;
// A page's storage grows with its records, from this size up to the page's
// size: most tables of a small base fill a small part of their first page.
constexpr std::size_t PremiereAllocationPage = 512;

struct TypeSegmentXi {
    TypeComparateurXi Comparateur = nullptr;
    int32_t Decalage = 0;
    int32_t Parametre = 0;
};

struct TypeIndexXi {
    std::vector<TypeSegmentXi> Segments;
    uint32_t DernierSucces = 0;
    // The record numbers in index order; exactly the live count of them.
    // The last EnAttente of them (inserted since the index was last read)
    // are in insertion order: a non-unique index takes its new records at
    // its end and places them all at once before it is read, so that
    // loading a table costs a sort per index, not a shift of the whole
    // index per record.
    std::vector<uint32_t> Numeros;
    std::size_t EnAttente = 0;
    // The position of the last key searched for a uniqueness check (where
    // that key would be inserted).
    uint32_t Place = 0;
    bool Unique = false;
    // Keys of records changed under a TReecritureXi without the records
    // being moved: the whole index is sorted again before it is read.
    bool Desordonne = false;
};

// The storage of the pages of the tables read under a TChargementXi: large
// blocks cut one page after the other. The pages cut from it keep it alive;
// its blocks go back to the system with the last of them.
class TAreneXi {
public:
    // `octets` bytes, zero, 16-byte aligned. May throw std::bad_alloc.
    std::byte* Prendre(std::size_t octets)
    {
        octets = (octets + 15) / 16 * 16;
        if (blocs_.empty() || blocs_.back().size() - utilise_ < octets) {
            blocs_.emplace_back(std::max(TailleBloc, octets));
            utilise_ = 0;
        }
        std::byte* p = blocs_.back().data() + utilise_;
        utilise_ += octets;
        return p;
    }

private:
    static constexpr std::size_t TailleBloc = 2 * platform::LargePageSize;
    std::vector<platform::LargeBlock> blocs_;
    std::size_t utilise_ = 0;   // in the last block
};

thread_local std::shared_ptr<TAreneXi> gArene;

// A page's storage is freed by the heap, or given back with its arena.
struct LibererPageXi {
    std::shared_ptr<TAreneXi> Arene;
    void operator()(std::byte* p) const noexcept
    {
        if (!Arene)
            delete[] p;
    }
};
using TStockagePageXi = std::unique_ptr<std::byte[], LibererPageXi>;

struct TypePageXi {
    int32_t Vivants = 0;
    // Bytes allocated in Donnees: a whole number of records, at most the
    // page's size. Slots past them were never written (zero).
    std::size_t Octets = 0;
    TStockagePageXi Donnees;
};

// Scope guard freeing a local sorted set.
struct EnsembleLocal {
    TypeEnsembleTrie e{};
    EnsembleLocal() { EnsembleInitialiser(e); }
    ~EnsembleLocal() { EnsembleVider(e); }
};

} // namespace

class TTableXi {
public:
    TTableXi(int32_t maximum, int32_t taille, int32_t nombreIndex)
    {
        maximum_ = maximum <= 0 ? -1 : maximum;
        taille_ = taille < 2 ? 2 : taille + (taille & 1);
        const int64_t nombre = maximum_ > 0 ? maximum_ : EnregistrementsSansMaximum;
        int64_t page = int64_t(taille_) * nombre;
        if (page > TaillePageMax)
            page = TaillePageMax;
        if (page < taille_)
            page = taille_; // a page always holds at least one record
        taillePage_ = static_cast<int32_t>(page);
        parPage_ = static_cast<uint32_t>(taillePage_ / taille_);
        index_.resize(static_cast<std::size_t>(nombreIndex < 0 ? 0 : nombreIndex) + 1);
        travail_.reset(new std::byte[static_cast<std::size_t>(taille_)]());
        EnsembleInitialiser(libres_);
    }

    ~TTableXi() { EnsembleVider(libres_); }

    TTableXi(const TTableXi& o)
        : taillePage_(o.taillePage_), maximum_(o.maximum_), nombre_(o.nombre_), courant_(o.courant_),
          taille_(o.taille_), parPage_(o.parPage_), positionCourante_(o.positionCourante_), indexCourant_(-1),
          index_(o.index_), capacite_(o.capacite_)
    {
        travail_.reset(new std::byte[static_cast<std::size_t>(taille_)]());
        std::memcpy(travail_.get(), o.travail_.get(), static_cast<std::size_t>(taille_));
        EnsembleCopier(o.libres_, libres_);
        pages_.reserve(o.pages_.size());
        for (const TypePageXi& p : o.pages_) {
            TypePageXi q;
            q.Vivants = p.Vivants;
            q.Octets = p.Octets;
            q.Donnees = TStockagePageXi(new std::byte[p.Octets]);
            std::memcpy(q.Donnees.get(), p.Donnees.get(), p.Octets);
            pages_.push_back(std::move(q));
        }
        pile_.AjouterTout(&o.pile_);
    }
    TTableXi& operator=(const TTableXi&) = delete;

    // --- helpers -----------------------------------------------------------

    std::byte* Travail() { return travail_.get(); }

    std::byte* Slot(uint32_t n) const
    {
        const uint32_t i = n - 1;
        return pages_[i / parPage_].Donnees.get() + std::size_t(i % parPage_) * std::size_t(taille_);
    }

    uint32_t PlusHautNumero() const { return nombre_ + static_cast<uint32_t>(libres_.Nombre); }

    // Makes the storage of record n's page reach its slot (zeroed), growing
    // it geometrically; for a record announced (XiAnnoncer), exactly up to
    // the last record announced in the page. May throw std::bad_alloc,
    // leaving the page as it was.
    void AllouerJusqua(uint32_t n)
    {
        TypePageXi& page = pages_[(n - 1) / parPage_];
        const std::size_t plein = std::size_t(parPage_) * std::size_t(taille_);
        std::size_t fin = std::size_t((n - 1) % parPage_ + 1) * std::size_t(taille_);
        const bool annonce = n <= annonces_;
        if (annonce) {
            const uint32_t debutPage = (n - 1) / parPage_ * parPage_;
            fin = std::max(fin, std::size_t(std::min(annonces_ - debutPage, parPage_)) * std::size_t(taille_));
        }
        if (fin <= page.Octets)
            return;
        std::size_t octets = annonce ? fin : std::max({fin, page.Octets * 2, PremiereAllocationPage});
        octets = std::min(plein, (octets + std::size_t(taille_) - 1) / std::size_t(taille_) * std::size_t(taille_));
        TStockagePageXi donnees;
        if (annonce && gArene) {
            // A table being read: its records' storage is cut from the
            // arena, whose bytes are zero already.
            donnees = TStockagePageXi(gArene->Prendre(octets), LibererPageXi{gArene});
        } else {
            donnees = TStockagePageXi(new std::byte[octets]);
            std::memset(donnees.get(), 0, octets);
        }
        if (page.Octets > 0)
            std::memcpy(donnees.get(), page.Donnees.get(), page.Octets);
        page.Donnees = std::move(donnees);
        page.Octets = octets;
    }

    bool Vivant(uint32_t n) const
    {
        if (n < 1 || n > PlusHautNumero())
            return false;
        return libres_.Nombre == 0 || !EnsembleContient(libres_, n);
    }

    void ViderTravail() { std::memset(travail_.get(), 0, static_cast<std::size_t>(taille_)); }

    int ComparerCles(int32_t index, const std::byte* a, const std::byte* b) const
    {
        for (const TypeSegmentXi& s : index_[static_cast<std::size_t>(index)].Segments) {
            if (s.Comparateur == nullptr)
                continue;
            const int32_t r = s.Comparateur(a + s.Decalage, b + s.Decalage, s.Parametre);
            if (r != 0)
                return r > 0 ? 1 : -1;
        }
        return 0;
    }

    // First position whose (key, number) is >= (key of k, a); see the header
    // of the unit for the meaning of the flags.
    uint32_t RechercherPosition(int32_t index, const std::byte* k, uint32_t a, bool parNumero, bool toutIntervalle)
    {
        Placer(index);
        TypeIndexXi& ix = index_[static_cast<std::size_t>(index)];
        const uint32_t* num = ix.Numeros.data();
        if (parNumero) {
            const uint32_t h = ix.DernierSucces;
            if (h >= 1 && h <= nombre_ && num[h - 1] == a)
                return h;
        }
        int64_t lo, hi;
        bool egal;
        if (index == 0 && !toutIntervalle) {
            hi = nombre_ >= a ? int64_t(a) : int64_t(nombre_) + 1;
            const uint32_t libres = static_cast<uint32_t>(libres_.Nombre);
            lo = libres < a ? int64_t(a) - libres - 1 : 0;
            egal = true;
        } else {
            lo = 0;
            hi = int64_t(nombre_) + 1;
            egal = false;
        }
        while (lo + 1 < hi) {
            const int64_t mid = (lo + hi) / 2;
            const uint32_t n = num[mid - 1];
            if (parNumero && n == a) {
                hi = mid;
                egal = true;
                break;
            }
            const int r = ComparerCles(index, Slot(n), k);
            egal = r == 0;
            if (r > 0)
                hi = mid;
            else if (r == 0) {
                if (n >= a)
                    hi = mid;
                else
                    lo = mid;
            } else
                lo = mid;
        }
        if (egal)
            ix.DernierSucces = static_cast<uint32_t>(hi);
        return static_cast<uint32_t>(hi);
    }

    bool Charger(uint32_t n)
    {
        courant_ = n;
        if (Vivant(n)) {
            const std::byte* slot = Slot(n);
            if (indexCourant_ == -1)
                gStatut = 1;
            else
                gStatut = ComparerCles(indexCourant_, travail_.get(), slot) == 0 ? 1 : 2;
            std::memcpy(travail_.get(), slot, static_cast<std::size_t>(taille_));
            return true;
        }
        courant_ = 0;
        gStatut = 0;
        ViderTravail();
        return false;
    }

    // RechercherPosition without record number (a = 0), trying the end of
    // the index first: keys read in their order (identifiers, numbers) go
    // to the end, and the result is the same as the whole search's.
    uint32_t RechercherPlace(int32_t index, const std::byte* k)
    {
        Placer(index);
        TypeIndexXi& ix = index_[static_cast<std::size_t>(index)];
        if (index > 0 && nombre_ > 0 && ComparerCles(index, Slot(ix.Numeros[nombre_ - 1]), k) < 0)
            return nombre_ + 1;
        return RechercherPosition(index, k, 0, false, false);
    }

    // Index of the first unique index holding the key of `k` for another
    // record than `exclu`; 0 when none. Each unique index searched keeps in
    // Place the position where the key goes.
    int32_t ChercherDoublon(const std::byte* k, uint32_t exclu)
    {
        for (std::size_t i = 1; i < index_.size(); ++i) {
            if (!index_[i].Unique)
                continue;
            const uint32_t p = RechercherPlace(static_cast<int32_t>(i), k);
            index_[i].Place = p;
            if (p >= 1 && p <= nombre_) {
                const uint32_t n = index_[i].Numeros[p - 1];
                if (ComparerCles(static_cast<int32_t>(i), Slot(n), k) == 0 && n != exclu)
                    return static_cast<int32_t>(i);
            }
        }
        return 0;
    }

    // The order of an index: its key, then the record number.
    auto Ordre(int32_t index) const
    {
        return [this, index](uint32_t a, uint32_t b) {
            const int r = ComparerCles(index, Slot(a), Slot(b));
            return r != 0 ? r < 0 : a < b;
        };
    }

    void Retrier(int32_t index)
    {
        TypeIndexXi& ix = index_[static_cast<std::size_t>(index)];
        ix.Numeros = index_[0].Numeros;
        std::stable_sort(ix.Numeros.begin(), ix.Numeros.end(), Ordre(index));
        ix.EnAttente = 0;
        ix.DernierSucces = 0;
    }

    // Places the records inserted since the index was last read.
    void Placer(int32_t index)
    {
        TypeIndexXi& ix = index_[static_cast<std::size_t>(index)];
        if (ix.Desordonne) {
            // (key, number) is a total order: the sort gives the order the
            // records' moves one by one would have given.
            std::sort(ix.Numeros.begin(), ix.Numeros.end(), Ordre(index));
            ix.Desordonne = false;
            ix.EnAttente = 0;
            ix.DernierSucces = 0;
            return;
        }
        if (ix.EnAttente == 0)
            return;
        const auto debut = ix.Numeros.end() - static_cast<std::ptrdiff_t>(ix.EnAttente);
        const auto ordre = Ordre(index);
        // Records read in the index's order (identifiers, numbers) need
        // neither the sort nor the merge.
        if (!std::is_sorted(debut, ix.Numeros.end(), ordre))
            std::sort(debut, ix.Numeros.end(), ordre);
        if (debut != ix.Numeros.begin() && ordre(*debut, *(debut - 1)))
            std::inplace_merge(ix.Numeros.begin(), debut, ix.Numeros.end(), ordre);
        ix.EnAttente = 0;
        ix.DernierSucces = 0;
    }

    // --- operations --------------------------------------------------------

    bool Inserer()
    {
        const uint32_t garde = courant_;
        const bool depuisLibres = libres_.Nombre > 0;
        const uint32_t candidat = depuisLibres ? libres_[1] : nombre_ + 1;
        courant_ = candidat;
        if (maximum_ > 0 && nombre_ == static_cast<uint32_t>(maximum_)) {
            courant_ = garde;
            gStatut = -1;
            return false;
        }
        gIndexDoublon = ChercherDoublon(travail_.get(), candidat);
        if (gIndexDoublon != 0) {
            courant_ = garde;
            gStatut = -2;
            return false;
        }
        // Take every block the insert needs before changing anything.
        bool pageAjoutee = false;
        try {
            if (candidat > capacite_) {
                pages_.emplace_back();
                capacite_ += parPage_;
                pageAjoutee = true;
            }
            AllouerJusqua(candidat);
            // The number arrays grow geometrically so that long runs of
            // inserts copy them a bounded number of times.
            for (TypeIndexXi& ix : index_)
                if (ix.Numeros.capacity() < std::size_t(nombre_) + 1)
                    ix.Numeros.reserve(std::max<std::size_t>({std::size_t(16), std::size_t(nombre_) + 1,
                                                              ix.Numeros.capacity() * 2}));
        } catch (const std::bad_alloc&) {
            if (pageAjoutee) {
                pages_.pop_back();
                capacite_ -= parPage_;
            }
            courant_ = garde;
            gStatut = -6;
            return false;
        }
        if (depuisLibres)
            EnsembleSupprimerA(1, libres_);
        std::byte* slot = Slot(candidat);
        std::memcpy(slot, travail_.get(), static_cast<std::size_t>(taille_));
        ++pages_[(candidat - 1) / parPage_].Vivants;
        for (std::size_t i = 0; i < index_.size(); ++i) {
            TypeIndexXi& ix = index_[i];
            if (i > 0 && !ix.Unique) {
                ix.Numeros.push_back(candidat);
                ++ix.EnAttente;
                continue;
            }
            // A unique index holds no key equal to the new one: it goes where
            // the uniqueness check found its key's place.
            const uint32_t p = i == 0 ? candidat : ix.Place;
            ix.Numeros.insert(ix.Numeros.begin() + (p - 1), candidat);
        }
        ++nombre_;
        indexCourant_ = -1;
        gStatut = 1;
        return true;
    }

    bool Modifier()
    {
        if (courant_ == 0 || !Vivant(courant_)) {
            gStatut = -4;
            return false;
        }
        gIndexDoublon = ChercherDoublon(travail_.get(), courant_);
        if (gIndexDoublon != 0) {
            gStatut = -5;
            return false;
        }
        std::byte* slot = Slot(courant_);
        for (std::size_t i = 1; i < index_.size(); ++i) {
            const int32_t idx = static_cast<int32_t>(i);
            if (ComparerCles(idx, slot, travail_.get()) == 0)
                continue;
            if (reecritures_ > 0 && !index_[i].Unique) {
                index_[i].Desordonne = true;
                continue;
            }
            const uint32_t ancienne = RechercherPosition(idx, slot, courant_, true, false);
            uint32_t nouvelle = RechercherPosition(idx, travail_.get(), courant_, false, false);
            uint32_t* num = index_[i].Numeros.data();
            if (nouvelle > ancienne) {
                --nouvelle;
                std::memmove(num + ancienne - 1, num + ancienne, std::size_t(nouvelle - ancienne) * sizeof(uint32_t));
            } else {
                std::memmove(num + nouvelle, num + nouvelle - 1, std::size_t(ancienne - nouvelle) * sizeof(uint32_t));
            }
            num[nouvelle - 1] = courant_;
        }
        std::memcpy(slot, travail_.get(), static_cast<std::size_t>(taille_));
        indexCourant_ = -1;
        gStatut = 0;
        return true;
    }

    bool Supprimer()
    {
        if (courant_ == 0 || !Vivant(courant_)) {
            gStatut = -3;
            return false;
        }
        const uint32_t n = courant_;
        const std::vector<uint32_t>& zero = index_[0].Numeros;
        const uint32_t dernier = zero[nombre_ - 1];
        if (n < dernier) {
            EnsembleAjouter(n, libres_);
        } else {
            const uint32_t nouveauPlusHaut = nombre_ >= 2 ? zero[nombre_ - 2] : 0;
            while (libres_.Nombre > 0 && libres_[libres_.Nombre] > nouveauPlusHaut)
                EnsembleSupprimerA(libres_.Nombre, libres_);
        }
        std::byte* slot = Slot(n);
        std::memcpy(travail_.get(), slot, static_cast<std::size_t>(taille_));
        for (std::size_t i = 0; i < index_.size(); ++i) {
            const uint32_t p = RechercherPosition(static_cast<int32_t>(i), travail_.get(), n, true, true);
            std::vector<uint32_t>& num = index_[i].Numeros;
            num.erase(num.begin() + (p - 1));
        }
        --nombre_;
        std::memset(slot, 0, static_cast<std::size_t>(taille_));
        --pages_[(n - 1) / parPage_].Vivants;
        while (!pages_.empty() && pages_.back().Vivants == 0) {
            pages_.pop_back();
            capacite_ -= parPage_;
        }
        if (pages_.empty())
            for (TypeIndexXi& ix : index_) {
                std::vector<uint32_t>().swap(ix.Numeros);
                ix.EnAttente = 0;
                ix.Desordonne = false;
            }
        courant_ = 0;
        ViderTravail();
        gStatut = 0;
        return true;
    }

    bool Positionner(int32_t index, uint32_t position)
    {
        Placer(index);
        indexCourant_ = index;
        TypeIndexXi& ix = index_[static_cast<std::size_t>(index)];
        if (position >= 1 && position <= nombre_) {
            positionCourante_ = position;
            ix.DernierSucces = position;
            return Charger(ix.Numeros[position - 1]);
        }
        positionCourante_ = 0;
        ix.DernierSucces = 0;
        return Charger(0);
    }

    uint32_t PositionCourante(int32_t index)
    {
        if (index == indexCourant_)
            return positionCourante_;
        uint32_t p = 0;
        if (courant_ != 0 && Vivant(courant_))
            p = RechercherPosition(index, Slot(courant_), courant_, true, false);
        indexCourant_ = index;
        positionCourante_ = p;
        return p;
    }

    void Annoncer(uint32_t nombre)
    {
        // The inserts take the free numbers first, then those above.
        const std::size_t total = std::size_t(nombre_) + nombre;
        annonces_ = static_cast<uint32_t>(
            std::min<std::size_t>(std::max<std::size_t>(PlusHautNumero(), total), std::numeric_limits<uint32_t>::max()));
        try {
            for (TypeIndexXi& ix : index_)
                if (ix.Numeros.capacity() < total)
                    ix.Numeros.reserve(total);
            // The last page's storage, when announced records go there.
            if (annonces_ > PlusHautNumero() && PlusHautNumero() < capacite_)
                AllouerJusqua(PlusHautNumero() + 1);
        } catch (const std::bad_alloc&) {
            // Only an announcement: the arrays grow as they go.
        }
    }

    void Empiler() { pile_.Ajouter(reinterpret_cast<void*>(static_cast<uintptr_t>(courant_))); }

    bool Depiler()
    {
        if (!pile_.NonVide())
            return false;
        const auto n = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pile_.Retirer()));
        indexCourant_ = -1;
        return Charger(n);
    }

    bool Lire(uint32_t n, void* tampon) const
    {
        if (Vivant(n)) {
            std::memcpy(tampon, Slot(n), static_cast<std::size_t>(taille_));
            return true;
        }
        std::memset(tampon, 0, static_cast<std::size_t>(taille_));
        return false;
    }

    void DefinirIndex(int32_t index, int32_t segments, bool unique)
    {
        TypeIndexXi& ix = index_[static_cast<std::size_t>(index)];
        ix.Segments.assign(static_cast<std::size_t>(segments < 0 ? 0 : segments), TypeSegmentXi{});
        ix.Unique = unique;
        Retrier(index);
    }

    void DefinirSegment(int32_t index, int32_t segment, int32_t decalage, int32_t parametre, TypeComparateurXi c)
    {
        TypeIndexXi& ix = index_[static_cast<std::size_t>(index)];
        ix.Segments[static_cast<std::size_t>(segment - 1)] = TypeSegmentXi{c, decalage, parametre};
        if (nombre_ > 0)
            Retrier(index); // declared late: put the records in the new order
    }

    // Cursor advance; see XiCurseurSuivant.
    bool CurseurSuivant(TypeCurseurXi& c, void* tampon)
    {
        auto finir = [&] {
            c.Numero = 0;
            c.Etat = 2;
            std::memset(tampon, 0, static_cast<std::size_t>(taille_));
            return false;
        };
        switch (c.Etat) {
        case 0:
            if (!Vivant(c.Numero))
                return finir();
            c.Etat = 1;
            return Lire(c.Numero, tampon);
        case 1: {
            if (nombre_ == 0)
                return finir();
            Placer(c.Index);
            const std::vector<uint32_t>& num = index_[static_cast<std::size_t>(c.Index)].Numeros;
            uint32_t p;
            if (c.Position >= 1 && c.Position <= nombre_ && num[c.Position - 1] == c.Numero) {
                p = c.Position;
            } else {
                // The record has moved; a record deleted since the last step
                // has no key left to find it by, so the cursor ends there.
                if (!Vivant(c.Numero))
                    return finir();
                p = RechercherPosition(c.Index, Slot(c.Numero), c.Numero, true, false);
                if (p < c.Position)
                    return finir();
            }
            if (p >= nombre_)
                return finir();
            c.Position = p + 1;
            c.Numero = num[p];
            return Lire(c.Numero, tampon);
        }
        default:
            return finir();
        }
    }

    void OuvrirCurseur(TypeCurseurXi& c, int32_t index, const void* cle)
    {
        c.Table = this;
        c.Index = index;
        c.Position = RechercherPosition(index, static_cast<const std::byte*>(cle), 0, false, false);
        const std::vector<uint32_t>& num = index_[static_cast<std::size_t>(index)].Numeros;
        c.Numero = c.Position >= 1 && c.Position <= nombre_ ? num[c.Position - 1] : 0;
        c.Etat = 0;
    }

    // The rewrites under way (TReecritureXi).
    int32_t reecritures_ = 0;
    int32_t taillePage_ = 0;
    int32_t maximum_ = -1;
    uint32_t nombre_ = 0;
    uint32_t courant_ = 0;
    int32_t taille_ = 0;
    uint32_t parPage_ = 0;
    uint32_t positionCourante_ = 0;
    int32_t indexCourant_ = -1;
    std::unique_ptr<std::byte[]> travail_;
    std::vector<TypeIndexXi> index_;
    TypeEnsembleTrie libres_{};
    std::vector<TypePageXi> pages_;
    uint32_t capacite_ = 0;
    // The highest number the records announced by XiAnnoncer will take.
    uint32_t annonces_ = 0;
    TPile pile_;
};

// ---------------------------------------------------------------------------

void XiInitialiserModule()
{
    TracerModule("Initialisation du module Xi.");
    gStatut = 0;
    gIndexDoublon = 0;
}

int32_t XiStatut() { return gStatut; }
int32_t XiIndexDoublon() { return gIndexDoublon; }

void XiCreer(TypeHandleXi& handle, int32_t maximum, int32_t tailleEnregistrement, int32_t nombreIndex)
{
    handle = new TTableXi(maximum, tailleEnregistrement, nombreIndex);
    gStatut = 0;
}

void XiDefinirIndex(TypeHandleXi handle, int32_t index, int32_t nombreSegments, bool unique)
{
    handle->DefinirIndex(index, nombreSegments, unique);
}

void XiDefinirSegment(TypeHandleXi handle, int32_t index, int32_t segment, const void* champ, int32_t parametre,
                      TypeComparateurXi comparateur)
{
    const auto decalage = static_cast<const std::byte*>(champ) - handle->Travail();
    handle->DefinirSegment(index, segment, static_cast<int32_t>(decalage), parametre, comparateur);
}

void XiDefinirSegmentDecalage(TypeHandleXi handle, int32_t index, int32_t segment, int32_t decalage,
                              int32_t parametre, TypeComparateurXi comparateur)
{
    handle->DefinirSegment(index, segment, decalage, parametre, comparateur);
}

void XiLiberer(TypeHandleXi handle) { delete handle; }

void XiDupliquer(TypeHandleXi source, TypeHandleXi& destination)
{
    if (source == nullptr)
        return;
    auto* copie = new TTableXi(*source);
    destination = copie;
    copie->Charger(copie->courant_);
    gStatut = 0;
}

void* XiTravail(TypeHandleXi handle) { return handle->Travail(); }
int32_t XiTailleEnregistrement(TypeHandleXi handle) { return handle->taille_; }

bool XiAllerA(TypeHandleXi handle, uint32_t numero)
{
    handle->indexCourant_ = -1;
    return handle->Charger(numero);
}

bool XiPositionner(TypeHandleXi handle, int32_t index, uint32_t position) { return handle->Positionner(index, position); }

uint32_t XiChercher(TypeHandleXi handle, int32_t index)
{
    const uint32_t p = handle->RechercherPosition(index, handle->Travail(), 0, false, false);
    handle->Positionner(index, p);
    return p;
}

bool XiPremier(TypeHandleXi handle, int32_t index) { return handle->Positionner(index, 1); }
bool XiDernier(TypeHandleXi handle, int32_t index) { return handle->Positionner(index, handle->nombre_); }

bool XiSuivant(TypeHandleXi handle, int32_t index)
{
    return handle->Positionner(index, handle->PositionCourante(index) + 1);
}

bool XiPrecedent(TypeHandleXi handle, int32_t index)
{
    const uint32_t p = handle->PositionCourante(index);
    return p > 0 ? handle->Positionner(index, p - 1) : XiDernier(handle, index);
}

bool XiInserer(TypeHandleXi handle) { return handle->Inserer(); }
bool XiModifier(TypeHandleXi handle) { return handle->Modifier(); }
bool XiSupprimer(TypeHandleXi handle) { return handle->Supprimer(); }

bool XiLire(TypeHandleXi handle, uint32_t numero, void* tampon) { return handle->Lire(numero, tampon); }

void XiAnnoncer(TypeHandleXi handle, uint32_t nombre) { handle->Annoncer(nombre); }

TChargementXi::TChargementXi() : premier_(!gArene)
{
    if (premier_)
        gArene = std::make_shared<TAreneXi>();
}

TChargementXi::~TChargementXi()
{
    if (premier_)
        gArene.reset();
}

TReecritureXi::TReecritureXi(TypeHandleXi handle) : handle_(handle)
{
    if (handle_)
        ++handle_->reecritures_;
}

TReecritureXi::~TReecritureXi()
{
    if (handle_)
        --handle_->reecritures_;
}

const void* XiEnregistrement(TypeHandleXi handle, uint32_t numero)
{
    return handle->Vivant(numero) ? handle->Slot(numero) : nullptr;
}

uint32_t XiNumeroDeCle(TypeHandleXi handle, int32_t index, const void* cle, uint32_t essai)
{
    if (index == 0)
        return 0;
    const auto* k = static_cast<const std::byte*>(cle);
    handle->Placer(index);
    const std::vector<uint32_t>& num = handle->index_[static_cast<std::size_t>(index)].Numeros;
    // The position tried decides when the key before it is smaller than
    // the one searched: its own key is then the one searched, or none is.
    if (essai >= 1 && essai <= handle->nombre_) {
        const int r = handle->ComparerCles(index, handle->Slot(num[essai - 1]), k);
        if (r >= 0 && (essai == 1 || handle->ComparerCles(index, handle->Slot(num[essai - 2]), k) < 0))
            return r == 0 ? num[essai - 1] : 0;
    }
    const uint32_t p = handle->RechercherPosition(index, k, 0, false, false);
    if (p < 1 || p > handle->nombre_)
        return 0;
    return handle->ComparerCles(index, handle->Slot(num[p - 1]), k) == 0 ? num[p - 1] : 0;
}
uint32_t XiNumeroCourant(TypeHandleXi handle) { return handle->courant_; }
uint32_t XiNombre(TypeHandleXi handle) { return handle == nullptr ? 0 : handle->nombre_; }
uint32_t XiPositionCourante(TypeHandleXi handle, int32_t index) { return handle->PositionCourante(index); }
int32_t XiNombreIndex(TypeHandleXi handle) { return static_cast<int32_t>(handle->index_.size()); }
int32_t XiTaillePage(TypeHandleXi handle) { return handle->taillePage_; }
uint32_t XiEnregistrementsParPage(TypeHandleXi handle) { return handle->parPage_; }
uint32_t XiNombrePages(TypeHandleXi handle) { return static_cast<uint32_t>(handle->pages_.size()); }
std::vector<uint32_t> XiNumerosLibres(TypeHandleXi handle)
{
    const TypeEnsembleTrie& l = handle->libres_;
    return std::vector<uint32_t>(l.Valeurs, l.Valeurs + l.Nombre);
}

uint32_t XiPositionDeNumero(TypeHandleXi handle, uint32_t numero, int32_t index)
{
    if (index < 0 || index >= XiNombreIndex(handle))
        return 0;
    XiEmpiler(handle);
    XiAllerA(handle, numero);
    const uint32_t p = handle->PositionCourante(index);
    XiDepiler(handle);
    return p;
}

uint32_t XiNumeroALaPosition(TypeHandleXi handle, uint32_t position, int32_t index)
{
    if (index < 0 || index >= XiNombreIndex(handle))
        return 0;
    XiEmpiler(handle);
    handle->Positionner(index, position);
    const uint32_t n = handle->courant_;
    XiDepiler(handle);
    return n;
}

void XiOuvrirCurseur(TypeCurseurXi& curseur, TypeHandleXi handle, int32_t index, const void* cle)
{
    handle->OuvrirCurseur(curseur, index, cle);
}

bool XiCurseurSuivant(TypeCurseurXi& curseur, void* tampon)
{
    if (curseur.Table == nullptr) { // never opened
        curseur.Numero = 0;
        curseur.Etat = 2;
        return false;
    }
    return curseur.Table->CurseurSuivant(curseur, tampon);
}

void XiEmpiler(TypeHandleXi handle)
{
    if (handle != nullptr)
        handle->Empiler();
}

bool XiDepiler(TypeHandleXi handle) { return handle != nullptr && handle->Depiler(); }

namespace {

template <class Filtre, class Action>
bool Parcourir(TypeHandleXi handle, int32_t index, Filtre&& filtre, Action&& action, bool sauver)
{
    if (handle == nullptr)
        return false;
    if (sauver)
        XiEmpiler(handle);
    bool resultat = false;
    {
        EnsembleLocal numeros;
        XiPremier(handle, index);
        while (gStatut > 0) {
            if (filtre())
                EnsembleAjouterEnFin(handle->courant_, numeros.e);
            XiSuivant(handle, index);
        }
        for (int32_t i = 1; i <= numeros.e.Nombre && !resultat; ++i)
            if (XiAllerA(handle, numeros.e[i]) && filtre())
                resultat = action();
    }
    if (sauver)
        XiDepiler(handle);
    return resultat;
}

} // namespace

bool XiParcourir(TypeHandleXi handle, int32_t index, TypeActionXi action, void* argumentAction, TypeActionXi filtre,
                 void* argumentFiltre, bool sauver)
{
    return Parcourir(
        handle, index, [&] { return filtre == nullptr || filtre(argumentFiltre); },
        [&] { return action(argumentAction); }, sauver);
}

bool XiParcourirMethode(TypeHandleXi handle, int32_t index, void* argumentAction, const TypeMethodeXi& action,
                        const TypeMethodeXi& filtre, void* argumentFiltre, bool sauver)
{
    return Parcourir(
        handle, index, [&] { return !filtre || filtre(argumentFiltre); }, [&] { return action(argumentAction); },
        sauver);
}
