#pragma once

// The vocabulary of the pump take-over dialog's state machine (see LoginPumpFlow).

// What the dialog shows. The numbers are the dialog's own step numbers.
enum class LoginPumpStep {
    tagForm = 0,               // "Escanee su TAG NFC" and the tag field
    shiftNotOpen = 1,          // alert: the attendant has no open working day
    shiftMismatch = 2,         // alert: the open working day is of another shift
    takeOverConfirmation = 3,  // alert: the server's message, "¿Desea tomar la transacción?"
    invoiceQuestion = 4,       // "¿Necesita factura electrónica o placa?" (+ coupons box)
    invoiceChangeQuestion = 5, // alert: change the pump's invoice requirement?
    processChoice = 6,         // authorize a dispense, or invoice finished ones
    couponQuestion = 7,        // "¿Desea imprimir cupones?"
    billingChoice = 8,         // bill fuel dispenses, or shop products
};

// What the attendant can press. The two buttons of the button row, and the list entries of
// the choice steps.
enum class LoginPumpButton {
    negative,          // "CANCELAR", "CERRAR" or "NO"
    positive,          // "VALIDAR", "TOMAR" or "SI"
    authorizeDispense, // entry "Autorizar despacho" (step 6)
    invoiceDispenses,  // entry "Facturar despachos" (steps 6 and 8)
    invoiceProducts,   // entry "Facturar productos" (step 8)
};

// The server call a transition asks for; the dialog keeps its progress state while it runs and
// hands the answer back to the flow.
enum class LoginPumpCall {
    none,
    login,                // LoginPumpBloc::validateUser(tag, pump)
    validatePump,         // LoginPumpBloc::validatePump(pump)
    takeOver,             // LoginPumpBloc::getSell(pump)
    changeRequireInvoice, // LoginPumpBloc::changeRequireInvoice(pump)
};
