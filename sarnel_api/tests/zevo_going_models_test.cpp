// What a bank's unload takes with it: each model the bank lists and no other bank holds, whatever the count of
// its models and the order of their addresses, and nothing else.
#include "runtime_test_support.h"
#include "zevo_bankmodel.h"
#include "zevo_going_models.h"
#include "zevo_mappingmodel.h"
#include "zevo_memory.h"
#include "zevo_resourcemodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

class GoingModelsTest : public RuntimeTest::ModelsFixture
{
protected:
    /// A model of one of two types, by `n`: the bank lists each type apart.
    ModelBase* newModel(uint32_t n)
    {
        if (n % 2)
            return allocModel<MappingModel>(ZEVO_SRC, __LINE__, guid(n));
        BankWaveformResourceModel* waveform = allocModel<BankWaveformResourceModel>(ZEVO_SRC, __LINE__);
        waveform->mID = guid(n);
        return waveform;
    }
};

TEST_F(GoingModelsTest, EveryListedModelHeldOnlyByTheBankGoesAndNoOther)
{
    enum Order { Allocated, Reversed, Shuffled };
    // Counts about the table's steps (16 slots, then doubling at half full) and a studio bank's size.
    for (int count : { 0, 1, 7, 8, 9, 300, 2500 })
        for (Order order : { Allocated, Reversed, Shuffled }) {
            SCOPED_TRACE(testing::Message() << count << " models, order " << order);
            RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
            ASSERT_NE(bank, nullptr);
            // Another bank's models come from the same pool between the bank's own.
            std::vector<ModelBase*> listed, others;
            for (int i = 0; i < count; i++) {
                listed.push_back(newModel(2 * (uint32_t)i + 1));
                others.push_back(newModel(2 * (uint32_t)i + 2));
            }
            if (order == Reversed)
                std::reverse(listed.begin(), listed.end());
            if (order == Shuffled)
                std::shuffle(listed.begin(), listed.end(), std::mt19937((unsigned)count));
            for (ModelBase* model : listed) {
                ASSERT_EQ(bank->mModels[model->type()].add(model), ZEVO_OK);
                model->mRefCount = 1;
            }
            for (ModelBase* model : others)
                model->mRefCount = 1;
            {
                const GoingModels going(bank);
                for (ModelBase* model : listed)
                    ASSERT_TRUE(going.goesWith(model));
                for (ModelBase* model : others)
                    ASSERT_FALSE(going.goesWith(model)) << "a model the bank does not list stays";
                EXPECT_FALSE(going.goesWith(nullptr));
                // Held by a second bank too, a listed model stays.
                for (ModelBase* model : listed) {
                    model->mRefCount = 2;
                    ASSERT_FALSE(going.goesWith(model));
                    model->mRefCount = 1;
                }
            }
            // Never entered in a factory, each model is destroyed here.
            for (int t = 0; t < ModelType_Count; t++)
                bank->mModels[t].clear();
            destroyModel(bank);
            for (std::vector<ModelBase*>* models : { &listed, &others })
                for (ModelBase* model : *models) {
                    model->mRefCount = 0;
                    destroyModel(model);
                }
        }
}

} // namespace
