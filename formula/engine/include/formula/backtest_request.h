// The tester's per-instrument request ("Compile Data" 66): the formula library fills in what to
// compute, the host finds the instrument's bars of the backtest period, computes the formula
// over them and copies the tested line and the operand lines into the request's buffers. Both
// sides are built from this header, so the record has one layout in the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/code_info.h"
#include "common/finance_data.h"
#include "common/formula_cell.h"

class CExpression;

// The three line buffers of a request, each of `capacity` cells; cell i belongs to bar i.
struct BacktestLineBuffers {
    static constexpr int kLineCount = 3;  // the tested line, operand 1, operand 2

    int32_t reserved = 0;
    int32_t capacity = 0;
    int32_t count[kLineCount] = {};
    FormulaValueCell* cells[kLineCount] = {};

    // Buffers of `capacity` cells without value; false when they cannot be had.
    bool Allocate(int32_t cells);
    void Free();
    ~BacktestLineBuffers() { Free(); }
    BacktestLineBuffers() = default;
    BacktestLineBuffers(const BacktestLineBuffers&) = delete;
    BacktestLineBuffers& operator=(const BacktestLineBuffers&) = delete;

  private:
    std::unique_ptr<FormulaValueCell[]> storage_;
};

// Answers of request 66.
enum BacktestRequestAnswer : int {
    kBacktestLinesFilled = 0,
    kBacktestCopyFailed = 1,
    kBacktestNoBars = 100,
    kBacktestBadRequest = 101,  // no request, or a period the period table does not know
    kBacktestNoResult = 103,
};

struct TCaclTemp {
    const CodeInfo* key = nullptr;
    CExpression* formula = nullptr;  // the library's; computed through its virtual operations
    std::string lineName;            // the tested line; empty: the formula's first output line
    std::string operand1;            // a number, or the name of a line
    std::string operand2;
    int32_t endDate = 0;    // yyyymmdd
    int32_t beginDate = 0;  // yyyymmdd
    int32_t capacity = 0;   // cells of each line buffer
    int32_t barBufferSize = 0;  // 0: the host supplies the bars
    int32_t dataOption = 1;
    int32_t periodCode = 6;
    const StockDay* bars = nullptr;  // the host's, from the first bar of the period on
    BacktestLineBuffers* lines = nullptr;
    int32_t exactExRights = 1;
};

// Whether an operand names a line (its first character is not a decimal digit).
bool IsLineOperand(const std::string& operand);

// The host's work for request 66 over the instrument's bars of the period (all bars of the
// period's kind, in date order): finds the period within `bars`, stores its first bar in the
// request, computes the formula over the period and copies at most the buffers' capacity of
// each line. `priceUnit` divides the bar prices for the formula. Answers a BacktestRequestAnswer.
int ComputeBacktestLines(TCaclTemp* request, const StockDay* bars, int32_t count, double priceUnit);
