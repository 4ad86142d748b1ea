// Quotation, the quotation and chart client. Everything it is made of is built and wired by its
// root (app/quotation_app.h); the seams and their pieces are listed in src/quotation_wiring.cpp.
#include "app/quotation_app.h"

int main(int argc, char** argv) {
    quotation::QuotationApp app;
    return app.Run(argc, argv);
}
