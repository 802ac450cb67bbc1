// Which element each leading column of the service lists shows.
#include "model/preferences/SupServices.h"

#include "model/preferences/SupColon.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class ColonnesCouleursTest : public ::testing::Test {
protected:
    void SetUp() override { InitialiserColonnes(); }
    void TearDown() override { LibererTableColonne(); }

    static void Placer(uint8_t genre, const std::string& id, uint32_t position)
    {
        ASSERT_TRUE(SelectionnerColonne(genre, id)) << id;
        ColonneCourant().Position = position;
        ASSERT_TRUE(XiModifier(TableColonne().Handle()));
    }
    using Table = std::array<uint8_t, 20>;
};

} // namespace

TEST_F(ColonnesCouleursTest, EachListTellsWhatItsLeadingColumnsShow)
{
    const struct {
        const char* cas;
        bool colonneMatiere;
        std::vector<std::pair<const char*, uint32_t>> places; // summary by diploma (kind 20)
        Table attendu;
    } cas[] = {
        // The default positions; the room list's diploma column (position
        // 5) lies beyond its group.
        {"default positions", true, {}, {1, 2, 3, 4, 0, 0, 1, 3, 2, 4, 0, 1, 4, 2, 3, 0, 1, 5, 2, 3}},
        // Subject column hidden: position 2 shows the subject, the teacher
        // and diploma columns one place after their own number.
        {"subject column hidden", false, {}, {1, 2, 0, 3, 4, 0, 1, 3, 2, 4, 0, 1, 4, 2, 3, 0, 1, 5, 2, 3}},
        // The diploma list's subject and teacher columns both within 1..4
        // take their own positions.
        {"diploma list reordered", true, {{"ColProfesseurSC", 3}, {"ColComposanteSC", 5}},
         {1, 2, 3, 4, 0, 0, 1, 3, 2, 4, 0, 1, 4, 3, 2, 0, 1, 5, 2, 3}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        InitialiserColonnes();
        for (const auto& [id, position] : c.places)
            Placer(20, id, position);
        InitialiserColonnesCouleurs(c.colonneMatiere);
        EXPECT_EQ(ColonnesCouleurs(), c.attendu);
    }
}
