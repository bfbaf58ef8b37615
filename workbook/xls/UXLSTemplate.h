#pragma once
// The workbook a new Excel 97 model starts from: one sheet "Sheet1", four Arial 10 fonts, the
// eight currency formats (symbol "kr"), 21 XFs, six built-in styles and the two summary property
// sets naming the creating application. Built from its description, not read from a file.
namespace mt {

class TXLSReadWriteII5;

class TXLSTemplate {
public:
    // Fills the model's fresh XLS layer (globals list, style records, carried property sets) and
    // leaves the model with one empty sheet "Sheet1".
    static void Apply(TXLSReadWriteII5& book);
};

}  // namespace mt
