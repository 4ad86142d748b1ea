// A request that owns everything it points to. A host that runs a request after its sender has
// gone (the indicator selection closes as soon as it has handed its request over) takes one of
// these inside its handler, before the send returns.
#pragma once

#include <memory>
#include <string>

#include "formula/select_calc_param.h"
#include "formula/select_condition.h"

class OwnedSelectCalcParam {
  public:
    explicit OwnedSelectCalcParam(const SelectCalcParam& from) : request_(from) {
        if (from.ranges) ranges_ = *from.ranges;
        request_.ranges = from.ranges ? &ranges_ : nullptr;
        if (from.resultName) resultName_ = *from.resultName;
        request_.resultName = from.resultName ? &resultName_ : nullptr;
        request_.single = Copy(from.single, &single_);
        request_.combined = Copy(from.combined, &combined_);
        request_.intelligentConditions = Copy(from.intelligentConditions, &intelligent_);
        // Columns belong to a report grid that outlives its requests; they are not copied.
    }
    OwnedSelectCalcParam(const OwnedSelectCalcParam&) = delete;
    OwnedSelectCalcParam& operator=(const OwnedSelectCalcParam&) = delete;

    SelectCalcParam* get() { return &request_; }
    const std::string& resultName() const { return resultName_; }

  private:
    template <typename T>
    static T* Copy(const T* from, std::unique_ptr<T>* into) {
        if (!from) return nullptr;
        *into = std::make_unique<T>();
        (*into)->Copy(from);
        return into->get();
    }

    SelectCalcParam request_;
    StockAreaList ranges_;
    std::string resultName_;
    std::unique_ptr<SingleSelCondition> single_;
    std::unique_ptr<UnionSelCondition> combined_;
    std::unique_ptr<UnionSelCondition> intelligent_;
};
