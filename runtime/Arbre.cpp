/*
 * Provides two kinds of tree. TDelegueNoeud keeps the parent and child links on behalf of an
 * INoeud without owning any node; its link methods call each other until both sides agree. TArbre
 * owns its children through fils_, so adding a node transfers ownership and removing one gives it
 * back to the caller. TArbre also writes and reads its subtree and builds its trace text, with a
 * trace delegate made on demand.
 */
#include "runtime/Arbre.h"

#include "runtime/ChainesRessources.h"
#include "runtime/GestionnaireNomsDeClasse.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TDelegueNoeud

TDelegueNoeud::~TDelegueNoeud()
{
    SetPere(nullptr);
    while (!fils_.empty()) {
        INoeud* f = fils_.front();
        // Taken off the list before its parent link is cut, so the loop advances and the child's
        // call back to RetirerFils finds nothing to erase.
        fils_.erase(fils_.begin());
        if (f->GetPere() == moi_)
            f->SetPere(nullptr);
    }
}

void TDelegueNoeud::SetPere(INoeud* pere)
{
    if (pere_ != pere) {
        INoeud* ancien = pere_;
        // Changed before the old parent is told: its RetirerFils then sees a different parent and
        // does not call SetPere again.
        pere_ = pere;
        if (ancien)
            ancien->RetirerFils(moi_);
    }
    if (pere)
        pere->AjouterFils(moi_);
}

std::vector<INoeud*> TDelegueNoeud::Ancetres()
{
    std::vector<INoeud*> r;
    for (INoeud* p = pere_; p; p = p->GetPere())
        r.push_back(p);
    return r;
}

INoeud* TDelegueNoeud::Racine()
{
    INoeud* r = moi_;
    while (INoeud* p = r->GetPere())
        r = p;
    return r;
}

std::vector<INoeud*> TDelegueNoeud::Descendants()
{
    std::vector<INoeud*> r;
    // Depth first, a node before its own descendants: if A has B and C, and B has D, the result
    // for A is B, D, C.
    for (INoeud* f : fils_) {
        r.push_back(f);
        for (INoeud* d : f->Descendants())
            r.push_back(d);
    }
    return r;
}

std::vector<INoeud*> TDelegueNoeud::Feuilles()
{
    // A node without children is its own leaf, so the result holds at least one node.
    if (fils_.empty())
        return {moi_};
    std::vector<INoeud*> r;
    for (INoeud* f : fils_)
        for (INoeud* d : f->Feuilles())
            r.push_back(d);
    return r;
}

INoeud* TDelegueNoeud::FilsNumero(int32_t position)
{
    if (position < 0 || position >= NombreFils())
        throw EListError(Format("Indice de liste hors limites (%d)", {position}));
    return fils_[static_cast<size_t>(position)];
}

void TDelegueNoeud::AjouterFils(INoeud* fils)
{
    if (!fils)
        return;
    // A child already listed is not added twice. This also ends the mutual calls: SetPere calls
    // back here, finds the child listed and its parent set, and nothing more happens.
    if (std::find(fils_.begin(), fils_.end(), fils) == fils_.end())
        fils_.push_back(fils);
    if (fils->GetPere() != moi_)
        fils->SetPere(moi_);
}

void TDelegueNoeud::RetirerFils(INoeud* fils)
{
    if (!fils)
        return;
    auto it = std::find(fils_.begin(), fils_.end(), fils);
    if (it != fils_.end())
        fils_.erase(it);
    if (fils->GetPere() == moi_)
        fils->SetPere(nullptr);
}

// ---------------------------------------------------------------------------
// TArbre

QZ_DEFINIR_CLASSE(TArbre, TCustomSerializable)

TArbre::TArbre() = default;

TArbre::TArbre(TVierge v) : TCustomSerializable(v) {}

TArbre::~TArbre() = default; // fils_ frees the subtree

void TArbre::SetPere(TArbre* pere)
{
    // Sets the upward link alone; the callers keep fils_ in step with it.
    pere_ = pere;
}

bool TArbre::Contient(const TArbre* n) const
{
    // Climbs from n towards the root, so a node contains itself and a null n gives false.
    for (const TArbre* a = n; a; a = a->pere_)
        if (a == this)
            return true;
    return false;
}

int32_t TArbre::AjouterFils(TArbre* n)
{
    // On -1 nothing has moved and the caller still owns n. Otherwise fils_ owns it and its index
    // is returned.
    if (!n || n->pere_ == this || n == this)
        return -1;
    // n is an ancestor of this node, and attaching it directly would close a cycle. For P > N > T,
    // T.AjouterFils(N) first takes T out of N and puts it under P, then moves N under T, giving P
    // > T > N. If N was the root, T becomes the root.
    if (n->Contient(this)) {
        // This node takes n's place.
        if (pere_)
            pere_->RetirerFils(this);
        if (n->pere_)
            n->pere_->AjouterFils(this);
    }
    if (n->pere_)
        n->pere_->RetirerFils(n);
    n->SetPere(this);
    return fils_.Add(n);
}

bool TArbre::RetirerFils(TArbre* n)
{
    if (!n || !Contient(n))
        return false;
    // n may be a descendant at any depth, so it is taken from its real parent's list. Extract does
    // not free it, which AjouterFils relies on when it moves a node.
    if (TArbre* p = n->pere_) {
        p->fils_.Extract(n);
        n->SetPere(nullptr);
    }
    return true;
}

void TArbre::Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Serialiser(f, fmt);
    // The count precedes the children; Deserialiser reads in this same order.
    f.EcrireInteger(fils_.Count());
    for (TObject* o : fils_.Elements())
        f.EcrireObjet(o, fmt);
}

void TArbre::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt)
{
    TCustomSerializable::Deserialiser(f, fmt);
    fils_.Clear();
    // The list must own what is read, since release() below gives up the sole other owner.
    fils_.SetOwnsObjects(true);
    int32_t nombre = 0;
    // Fewer than 4 bytes means that the 32-bit count is incomplete.
    if (f.LireInteger(nombre) < 4)
        throw EReadError(LoadResString(SReadError));
    VerifierNombreLu(f, nombre, 7); // a child takes at least "NIL"
    for (int32_t i = 0; i < nombre; ++i) {
        std::unique_ptr<TArbre> fils = LireObjetDe<TArbre>(f, fmt);
        if (!fils)
            continue; // a nil child: nothing to add
        // Ownership passes to fils_ after a successful add; on -1 the unique_ptr frees the child.
        if (AjouterFils(fils.get()) >= 0)
            fils.release();
    }
}

TCustomTracable& TArbre::delegueTrace()
{
    // Made at the first question about tracing, so a node that is not asked carries no delegate.
    if (!trace_)
        trace_ = std::make_unique<TCustomTracable>();
    return *trace_;
}

bool TArbre::GetTraceActive()
{
    return delegueTrace().GetTraceActive();
}

void TArbre::SetTraceActive(bool active)
{
    delegueTrace().SetTraceActive(active);
}

std::string TArbre::TracerContenu(bool option, TCustomTraceur& traceur)
{
    if (!GetTraceActive())
        return {};
    std::string texte;
    for (TObject* o : fils_.Elements())
        texte += TCustomTracable::TracerObjet(o, option, &traceur);
    return texte;
}

std::string TArbre::Tracer(bool option, TCustomTraceur* traceur)
{
    return TracerObjetStandard(*this, ClassName(), option, traceur);
}

std::string TArbre::TexteTrace()
{
    // With tracing off, the empty text is returned without calling Tracer.
    return GetTraceActive() ? Tracer(false, nullptr) : std::string();
}

void InitialiserArbre()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TArbre::Classe());
}
