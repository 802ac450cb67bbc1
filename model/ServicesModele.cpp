/*
 * Gives the model one access point to its services, with a local object answering while none is
 * installed. ChangerReglage uses it to decide whether a setting is stored at once or requested
 * from the server.
 */
#include "model/ServicesModele.h"

namespace {

class TServicesLocaux final : public IServicesModele {
public:
    bool HorsModeExclusif() override { return true; }
    bool EnvoyerRequeteAuServeur(uint32_t, int32_t, std::span<const uint8_t>, std::vector<uint8_t>*, uint32_t,
                                 bool) override
    {
        return false;
    }
    void EmpilerTraitement(uint32_t code) override { pile_.push_back(code); }
    void DepilerTraitement() override
    {
        // A removal with nothing in progress is ignored, since pop_back on an empty vector is
        // undefined.
        if (!pile_.empty())
            pile_.pop_back();
    }
    uint32_t TraitementCourant() override { return pile_.empty() ? 0 : pile_.back(); }
    void MarquerArticleModifie(uint8_t, int32_t) override {}
    void SignalerModificationSession() override {}

private:
    std::vector<uint32_t> pile_;
};

TServicesLocaux& Locaux()
{
    static TServicesLocaux s;
    return s;
}

IServicesModele* installes = nullptr;

} // namespace

IServicesModele& ServicesModele()
{
    return installes ? *installes : Locaux();
}

IServicesModele* InstallerServicesModele(IServicesModele* services)
{
    // The caller keeps ownership and can put the returned pointer back later; null brings back the
    // local object.
    IServicesModele* precedent = installes;
    installes = services;
    return precedent;
}

bool ChangerReglage(bool inchange, bool local, uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                    bool fenetreAttente, void (*stocker)(void*), void* contexte)
{
    // False also reports a request that failed, so callers cannot tell the two apart.
    if (inchange)
        return false;
    // Lives until the function returns, so it spans both the local store and the request.
    TGardeTraitementModele garde(code);
    IServicesModele& s = ServicesModele();
    if (local || !s.HorsModeExclusif()) {
        stocker(contexte);
        return true;
    }
    // On this path `stocker` is not called; the result is the request's alone.
    return s.EnvoyerRequeteAuServeur(code, parametre, donnees, nullptr, 0, fenetreAttente);
}
