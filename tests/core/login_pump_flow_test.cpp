// The pump take-over dialog's state machine without widgets or server: every row of its step
// table, what each step shows, and the shift check.

#include "bloc/login_pump_flow.h"
#include "bloc/login_tag_bloc.h"

#include <QtTest>

// QTest::addColumn and QFETCH pass table cells through Qt's meta-type system, so the state and
// event types are declared to it. The macro has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(LoginPumpState)
Q_DECLARE_METATYPE(LoginPumpEvent)

namespace {

using Step = LoginPumpStep;
using Button = LoginPumpButton;

// Rows paste this text into their expected string, so it must match the flow's fallback message to
// the letter. It is expected where a call failed, an answer has no status, or a refusal has no
// message.
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");

// The two status codes are plain ASCII, while the person's name may carry accents and is decoded
// as UTF-8. A null person leaves personName as a new Pump has it.
Pump pump(const char* tstat, const char* pstat, const char* person = nullptr) {
    Pump pump;
    pump.fp = QStringLiteral("4");
    pump.status = QStringLiteral("1");
    pump.tstat = QString::fromLatin1(tstat);
    pump.pstat = QString::fromLatin1(pstat);
    if (person)
        pump.personName = QString::fromUtf8(person);
    return pump;
}

// This pair counts as free in the choice rows below and leads to step 6. Both codes matter: R/i
// shares its second code with this pump and still closes the dialog.
const Pump kFreePump = pump("I", "i");
const Pump kBusyPump = pump("A", "p", "Ana Solís");

// The defaults describe a login that passes the shift check, so a row names just what differs.
// Some rows fill it by position, as in {"ERROR", nullptr}, so status and msg must remain the first
// two members.
struct LoginShape {
    const char* status = "SUCCESS";
    const char* msg = "Bienvenido";
    bool working = true;
    bool sameShift = true;
    bool coupons = false;
};

// Turns a shape into the server's answer. Null texts leave their optional unset, which is how rows
// tell a missing status from a wrong one. The shift check rests on two ids in working: m1 against
// m1 is the same shift, m1 against t2 another. With working false no ids exist and sameShift has
// no effect.
LoginTagResponse login(LoginShape shape) {
    LoginTagResponse response;
    if (shape.status)
        response.base.status = QString::fromLatin1(shape.status);
    if (shape.msg)
        response.base.msg = QString::fromUtf8(shape.msg);
    response.appToken = QStringLiteral("tok");
    Company company;
    company.manageCoupons = shape.coupons ? QStringLiteral("1") : QStringLiteral("0");
    response.company = company;
    if (shape.working) {
        Work work;
        work.idScheduleEnc = QStringLiteral("m1");
        work.idScheduleCurrentEnc = shape.sameShift ? QStringLiteral("m1") : QStringLiteral("t2");
        response.working = work;
    }
    return response;
}

// A null argument stands for no company stored. In the rows, "1" and no company both lead to the
// server's pump validation, while "2" leads to the local choices.
std::optional<Company> storedCompany(const char* forecourt) {
    if (!forecourt)
        return std::nullopt;
    Company company;
    company.manageForecourt = QString::fromLatin1(forecourt);
    return company;
}

// Null arguments leave their field unset, so answer(nullptr, "x", "0") is an answer that has a
// message and an invoice flag but no status.
PumpContinueResponse answer(const char* status, const char* msg = nullptr,
                            const char* requiredInvoice = nullptr) {
    PumpContinueResponse response;
    if (status)
        response.base.status = QString::fromLatin1(status);
    if (msg)
        response.base.msg = QString::fromUtf8(msg);
    if (requiredInvoice)
        response.requiredInvoice = QString::fromLatin1(requiredInvoice);
    return response;
}

// Puts the dialog straight into a step without replaying the events that lead there. No pump makes
// the first argument of start true. A moved-from optional still reports a value, so that flag
// comes out the same whichever argument is evaluated first.
LoginPumpState at(Step step, std::optional<Pump> pumpShown = kFreePump, bool coupons = false,
                  bool choice = false) {
    LoginPumpState state = LoginPumpState::start(!pumpShown, std::move(pumpShown));
    // These fields are set after start, which returns a whole new state. The validation answer is
    // filled in beforehand because step 4 closes with it.
    state.step = step;
    state.managesCoupons = coupons;
    state.couponChoice = choice;
    state.validation = answer("SUCCESS", "Puede continuar");
    return state;
}

// An empty shape means the login call itself failed, which differs from a refusal that did arrive.
// Both branches of the conditional must be optionals for it to have one type.
LoginPumpEvent loginAnswered(std::optional<LoginShape> shape, const char* forecourt = "1") {
    return LoginPumpEvent::loginAnswered(shape ? std::optional<LoginTagResponse>(login(*shape))
                                               : std::nullopt,
                                         storedCompany(forecourt));
}

// Names the alternative the variant holds, so a row fails when the right status comes back in the
// wrong kind of result. A missing status prints as "-", and a result holding none of the four
// prints as "nothing", which the cancel rows expect.
QString resultText(const LoginPumpResult& result) {
    if (const auto* pumpAnswer = std::get_if<PumpContinueResponse>(&result))
        return QStringLiteral("PumpContinueResponse ") + pumpAnswer->base.status.value_or("-");
    if (const auto* envelope = std::get_if<BaseResponse>(&result))
        return QStringLiteral("BaseResponse ") + envelope->status.value_or("-");
    if (const auto* selection = std::get_if<Selection>(&result))
        return toString(*selection);
    if (const auto* billing = std::get_if<Billing>(&result))
        return toString(*billing);
    return QStringLiteral("nothing");
}

QString callText(LoginPumpCall call) {
    // There is no default label, so a compiler can warn when a new call is added and not named
    // here. A value outside the enumeration falls through to "?".
    switch (call) {
    case LoginPumpCall::none:
        return QStringLiteral("none");
    case LoginPumpCall::login:
        return QStringLiteral("login");
    case LoginPumpCall::validatePump:
        return QStringLiteral("validatePump");
    case LoginPumpCall::takeOver:
        return QStringLiteral("takeOver");
    case LoginPumpCall::changeRequireInvoice:
        return QStringLiteral("changeRequireInvoice");
    }
    return QStringLiteral("?");
}

QString yesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// "step 4", "close Selection.invoice; invoice no; coupons no", "step 0; toast …; clear tag".
QString describe(const LoginPumpTransition& transition) {
    // Parts are added in a fixed order and joined with "; ", so the expected strings must follow
    // it. A part appears only when its field is set, which means an unexpected call, toast or
    // cleared tag adds text and fails the row.
    QStringList parts;
    // A closing transition does not report its step. Closing with no result is still a close and
    // prints "close nothing", unlike an unset close, which prints the step.
    if (transition.close)
        parts << QStringLiteral("close ") + resultText(*transition.close);
    else
        parts << QStringLiteral("step %1").arg(int(transition.state.step));
    if (transition.call != LoginPumpCall::none)
        parts << QStringLiteral("call ") + callText(transition.call);
    if (transition.errorToast)
        parts << QStringLiteral("toast ") + *transition.errorToast;
    if (transition.clearTag)
        parts << QStringLiteral("clear tag");
    // Unset and "no" are different outcomes here: unset adds nothing, while false prints "invoice
    // no". A row ending at "close Selection.invoice" therefore also checks that neither need was
    // answered.
    if (transition.needInvoice)
        parts << QStringLiteral("invoice ") + yesNo(*transition.needInvoice);
    if (transition.needCoupons)
        parts << QStringLiteral("coupons ") + yesNo(*transition.needCoupons);
    return parts.join(QStringLiteral("; "));
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row. The
// flow is called through static functions on values built here, so no row depends on another.
class LoginPumpFlowTest : public QObject {
    Q_OBJECT

private slots:
    // A row is one starting state, one event and the text describe() must give for the resulting
    // transition. Column names must match the QFETCH names in transitions().
    void transitions_data() {
        QTest::addColumn<LoginPumpState>("state");
        QTest::addColumn<LoginPumpEvent>("event");
        QTest::addColumn<QString>("expected");
        const auto press = [](Button button) { return LoginPumpEvent::pressed(button); };
        const LoginPumpState tagForm = at(Step::tagForm);

        // Step 0: the tag form and the login.
        QTest::newRow("VALIDAR logs in")
            << tagForm << press(Button::positive) << "step 0; call login";
        // Cancelling closes with an empty result, so the caller can tell it from a choice.
        QTest::newRow("CANCELAR") << tagForm << press(Button::negative) << "close nothing";
        // Failed and refused logins also clear the tag. Problems that come after an accepted
        // login, such as a failed validation, show a toast but leave the tag alone.
        QTest::newRow("login failed") << tagForm << loginAnswered(std::nullopt)
                                      << "step 0; toast " + kGeneric + "; clear tag";
        QTest::newRow("login refused")
            << tagForm << loginAnswered(LoginShape{"ERROR", "TAG no válido"})
            << "step 0; toast TAG no válido; clear tag";
        QTest::newRow("login refused without message")
            << tagForm << loginAnswered(LoginShape{"ERROR", nullptr})
            << "step 0; toast " + kGeneric + "; clear tag";
        // A missing status is treated like a failed call: the message "x" is ignored and the
        // generic text shown. With the status "ERROR" the server's own message would be used.
        QTest::newRow("login without status, with a message")
            << tagForm << loginAnswered(LoginShape{nullptr, "x"})
            << "step 0; toast " + kGeneric + "; clear tag";
        // The comparison with SUCCESS is case-sensitive, so this answer is a refusal and its
        // message is shown.
        QTest::newRow("login status in other case")
            << tagForm << loginAnswered(LoginShape{"success", "x"}) << "step 0; toast x; clear tag";
        QTest::newRow("no working day")
            << tagForm << loginAnswered(LoginShape{.working = false}) << "step 1";
        // The missing working day is checked before the state of the pump, so a pump in use does
        // not get round it.
        QTest::newRow("no working day, pump taken")
            << at(Step::tagForm, kBusyPump) << loginAnswered(LoginShape{.working = false})
            << "step 1";
        QTest::newRow("other shift")
            << tagForm << loginAnswered(LoginShape{.sameShift = false}) << "step 2";
        // The same shift difference that leads to step 2 on a free pump is let through on a pump
        // in use, and the flow goes on to the server's validation.
        QTest::newRow("other shift, pump taken: finishing it is allowed")
            << at(Step::tagForm, kBusyPump) << loginAnswered(LoginShape{.sameShift = false})
            << "step 0; call validatePump";
        QTest::newRow("validation branch")
            << tagForm << loginAnswered(LoginShape{}) << "step 0; call validatePump";
        // With no company there is no forecourt setting to read, and the flow takes the validation
        // branch, as it does for "1".
        QTest::newRow("no company stored")
            << tagForm << loginAnswered(LoginShape{}, nullptr) << "step 0; call validatePump";
        // The validation call needs a pump. Without one the flow stays on the form with the
        // generic toast and makes no call.
        QTest::newRow("validation branch without a pump")
            << at(Step::tagForm, std::nullopt) << loginAnswered(LoginShape{})
            << "step 0; toast " + kGeneric;
        // From here the stored setting is "2", which skips the server's validation. The pump then
        // decides: none gives step 8, a free or ready one step 6, and a busy one closes at once
        // with the invoice selection.
        QTest::newRow("choices, FACTURAR")
            << at(Step::tagForm, std::nullopt) << loginAnswered(LoginShape{}, "2") << "step 8";
        QTest::newRow("choices, free pump")
            << tagForm << loginAnswered(LoginShape{}, "2") << "step 6";
        QTest::newRow("choices, pump ready to authorize")
            << at(Step::tagForm, pump("X", "u")) << loginAnswered(LoginShape{}, "2") << "step 6";
        QTest::newRow("choices, pump busy")
            << at(Step::tagForm, kBusyPump) << loginAnswered(LoginShape{}, "2")
            << "close Selection.invoice";
        // The second code is the free pump's "i", but "R" in the first is enough to rule out
        // authorizing.
        QTest::newRow("choices, pump not available (R/i)")
            << at(Step::tagForm, pump("R", "i")) << loginAnswered(LoginShape{}, "2")
            << "close Selection.invoice";

        // Step 0: the server's pump validation.
        QTest::newRow("validation failed")
            << tagForm << LoginPumpEvent::validationAnswered(std::nullopt)
            << "step 0; toast " + kGeneric;
        // Without a status nothing reached the dialog: it is not handed to the monitor.
        QTest::newRow("validation without status")
            << tagForm << LoginPumpEvent::validationAnswered(answer(nullptr, "x", "1"))
            << "step 0; toast " + kGeneric;
        // The missing status is looked at before the invoice flag; otherwise the "0" would lead to
        // step 5.
        QTest::newRow("validation without status asking to change the invoice")
            << tagForm << LoginPumpEvent::validationAnswered(answer(nullptr, "x", "0"))
            << "step 0; toast " + kGeneric;
        QTest::newRow("validation CONFIRM")
            << tagForm << LoginPumpEvent::validationAnswered(answer("CONFIRM", "Pump de Juan"))
            << "step 3";
        // An invoice flag of "0" leads to step 5 whether the status is NOCONTINUE or SUCCESS, so
        // it is tested before success is.
        QTest::newRow("validation asks to change the invoice")
            << tagForm << LoginPumpEvent::validationAnswered(answer("NOCONTINUE", "Cambiar", "0"))
            << "step 5";
        QTest::newRow("success asking to change the invoice")
            << tagForm << LoginPumpEvent::validationAnswered(answer("SUCCESS", "ok", "0"))
            << "step 5";
        // Together these rows fix the order of the tests: missing status, then CONFIRM, then the
        // invoice flag "0", then SUCCESS, and last a refusal.
        QTest::newRow("CONFIRM comes before the invoice change")
            << tagForm << LoginPumpEvent::validationAnswered(answer("CONFIRM", "x", "0"))
            << "step 3";
        // A refused validation closes the dialog and hands the whole answer to the caller, with no
        // toast here. A refused take-over in step 3 keeps the dialog open instead.
        QTest::newRow("validation refused")
            << tagForm << LoginPumpEvent::validationAnswered(answer("ERROR", "Bloqueada", "1"))
            << "close PumpContinueResponse ERROR";
        QTest::newRow("validation success")
            << tagForm << LoginPumpEvent::validationAnswered(answer("SUCCESS", "ok", "1"))
            << "step 4";

        // Steps 1 and 2: the shift alerts.
        for (const Step alert : {Step::shiftNotOpen, Step::shiftMismatch}) {
            // The step's number goes into both the row name and the expected text, so the two
            // passes get distinct names and each expects to remain on its own step.
            const int n = int(alert);
            QTest::addRow("step %d CERRAR", n)
                << at(alert) << press(Button::negative) << "close nothing";
            // Pressing a button the alert does not offer must leave the step as it is and start no
            // call, which a bare "step 1" or "step 2" checks.
            QTest::addRow("step %d has no positive button", n)
                << at(alert) << press(Button::positive) << QStringLiteral("step %1").arg(n);
        }

        // Step 3: take over someone else's dispense.
        const LoginPumpState confirm = at(Step::takeOverConfirmation, kBusyPump);
        // The press only asks for the call. The step stays 3 until takeOverAnswered arrives, so a
        // failure leaves the question on screen with both buttons still working.
        QTest::newRow("TOMAR") << confirm << press(Button::positive) << "step 3; call takeOver";
        QTest::newRow("step 3 CANCELAR") << confirm << press(Button::negative) << "close nothing";
        QTest::newRow("take-over failed")
            << confirm << LoginPumpEvent::takeOverAnswered(std::nullopt)
            << "step 3; toast " + kGeneric;
        QTest::newRow("take-over refused")
            << confirm << LoginPumpEvent::takeOverAnswered(answer("ERROR", "Ya fue tomada"))
            << "step 3; toast Ya fue tomada";
        // As with the login, an answer without a status gets the generic text even though it
        // brings a message.
        QTest::newRow("take-over without status")
            << confirm << LoginPumpEvent::takeOverAnswered(answer(nullptr, "x"))
            << "step 3; toast " + kGeneric;
        QTest::newRow("taken over")
            << confirm << LoginPumpEvent::takeOverAnswered(answer("SUCCESS"))
            << "close PumpContinueResponse SUCCESS";

        // Step 4: the invoice question; "NO" is an answer.
        QTest::newRow("SI, coupons chosen")
            << at(Step::invoiceQuestion, kFreePump, true, true) << press(Button::positive)
            << "close PumpContinueResponse SUCCESS; invoice yes; coupons yes";
        // The negative button is an answer in this step and not a cancel: it closes with the kept
        // validation answer and a definite "invoice no".
        QTest::newRow("NO, coupons unticked")
            << at(Step::invoiceQuestion, kFreePump, true, false) << press(Button::negative)
            << "close PumpContinueResponse SUCCESS; invoice no; coupons no";
        // The coupon choice does not depend on the invoice answer, so NO to the invoice can go
        // with yes to coupons.
        QTest::newRow("NO, coupons chosen")
            << at(Step::invoiceQuestion, kFreePump, true, true) << press(Button::negative)
            << "close PumpContinueResponse SUCCESS; invoice no; coupons yes";
        // Coupons are needed only when the company manages them and the box is ticked. Here the
        // choice is true but the company does not manage them, so the result is "coupons no".
        QTest::newRow("SI, company without coupons")
            << at(Step::invoiceQuestion, kFreePump, false, true) << press(Button::positive)
            << "close PumpContinueResponse SUCCESS; invoice yes; coupons no";

        // Step 5: change the pump's invoice requirement.
        const LoginPumpState change = at(Step::invoiceChangeQuestion);
        QTest::newRow("step 5 SI")
            << change << press(Button::positive) << "step 5; call changeRequireInvoice";
        QTest::newRow("step 5 NO") << change << press(Button::negative) << "close nothing";
        // Only a call that failed keeps step 5 open.
        QTest::newRow("change failed") << change << LoginPumpEvent::invoiceChanged(std::nullopt)
                                       << "step 5; toast " + kGeneric;
        // An answer that did arrive closes the dialog even when it is a refusal, and goes to the
        // caller as a BaseResponse. This differs from step 3, where a refusal stays open with a
        // toast.
        QTest::newRow("change refused")
            << change << LoginPumpEvent::invoiceChanged(BaseResponse{"ERROR", "No se pudo", {}, {}})
            << "close BaseResponse ERROR";
        QTest::newRow("changed") << change
                                 << LoginPumpEvent::invoiceChanged(
                                        BaseResponse{"SUCCESS", "Listo", {}, {}})
                                 << "close BaseResponse SUCCESS";

        // Step 6: authorize or invoice.
        QTest::newRow("authorize, coupons managed")
            << at(Step::processChoice, kFreePump, true, true) << press(Button::authorizeDispense)
            << "step 7";
        // Without coupons step 7 has nothing to ask, so the dialog closes at once, with both needs
        // set to no and not left unset.
        QTest::newRow("authorize, no coupons")
            << at(Step::processChoice) << press(Button::authorizeDispense)
            << "close Selection.authorize; invoice no; coupons no";
        QTest::newRow("invoice dispenses")
            << at(Step::processChoice) << press(Button::invoiceDispenses)
            << "close Selection.invoice";
        QTest::newRow("step 6 CANCELAR")
            << at(Step::processChoice) << press(Button::negative) << "close nothing";
        // The button belongs to step 8, where it closes with Billing.products. Step 6 does not
        // offer it and ignores it.
        QTest::newRow("step 6 has no products entry")
            << at(Step::processChoice) << press(Button::invoiceProducts) << "step 6";

        // Step 7: coupons.
        QTest::newRow("coupons SI")
            << at(Step::couponQuestion, kFreePump, true) << press(Button::positive)
            << "close Selection.authorize; invoice no; coupons yes";
        // The state arrives with the coupon choice already true, and the button still decides:
        // pressing NO gives "coupons no".
        QTest::newRow("coupons NO")
            << at(Step::couponQuestion, kFreePump, true, true) << press(Button::negative)
            << "close Selection.authorize; invoice no; coupons no";

        // Step 8: bill fuel or products.
        const LoginPumpState billing = at(Step::billingChoice, std::nullopt);
        // The button that gives Selection.invoice in step 6 gives Billing.fuel here, so its
        // meaning depends on the step.
        QTest::newRow("bill fuel")
            << billing << press(Button::invoiceDispenses) << "close Billing.fuel";
        QTest::newRow("bill products")
            << billing << press(Button::invoiceProducts) << "close Billing.products";
        QTest::newRow("step 8 CANCELAR") << billing << press(Button::negative) << "close nothing";

        // Answers the step does not wait for change nothing.
        QTest::newRow("late login answer") << confirm << loginAnswered(LoginShape{}) << "step 3";
        // This answer would close the dialog in step 3. On the form it must be dropped, or a late
        // reply could end a dialog that is no longer waiting for it.
        QTest::newRow("take-over answer on the form")
            << tagForm << LoginPumpEvent::takeOverAnswered(answer("SUCCESS")) << "step 0";
        QTest::newRow("nothing") << change << LoginPumpEvent::nothing() << "step 5";
    }
    // One call to next per row, with the whole transition compared as text, so a failure prints
    // both outcomes in readable form.
    void transitions() {
        QFETCH(LoginPumpState, state);
        QFETCH(LoginPumpEvent, event);
        QFETCH(QString, expected);
        QCOMPARE(describe(LoginPumpFlow::next(state, event)), expected);
    }

    void successfulLoginSetsBothCouponFlags_data() {
        QTest::addColumn<bool>("coupons");
        QTest::newRow("manages coupons") << true;
        QTest::newRow("no coupons") << false;
    }
    void successfulLoginSetsBothCouponFlags() {
        QFETCH(bool, coupons);
        LoginPumpState state = at(Step::tagForm);
        // Both flags start as the opposite of what is expected. With coupons true they go in as
        // false and must come out true, so a flag the login forgets to write fails the test.
        state.managesCoupons = !coupons;
        state.couponChoice = !coupons;
        const LoginPumpTransition transition =
            LoginPumpFlow::next(state, loginAnswered(LoginShape{.coupons = coupons}, "2"));
        QCOMPARE(transition.state.managesCoupons, coupons);
        QCOMPARE(transition.state.couponChoice, coupons);
        // The login has to stay in the state because the shift mismatch message is later built
        // from it.
        QVERIFY(transition.state.login.has_value());
    }

    // The kept validation answer is what the invoice question returns, with its message.
    void invoiceQuestionReturnsTheValidationAnswer() {
        LoginPumpState state = at(Step::tagForm);
        // at() fills in a validation answer, so it is removed first. The one returned below can
        // then only come from the event.
        state.validation.reset();
        const LoginPumpTransition validated = LoginPumpFlow::next(
            state, LoginPumpEvent::validationAnswered(answer("SUCCESS", "Bomba 4 libre", "1")));
        // The second event starts from the state the first one produced, which makes this a check
        // of what next keeps between steps.
        const LoginPumpTransition answered =
            LoginPumpFlow::next(validated.state, LoginPumpEvent::pressed(Button::positive));
        QVERIFY(answered.close);
        // The pointer refers into the local transition, which outlives it. QVERIFY leaves the test
        // on failure, so the dereference is not reached without a result.
        const auto* result = std::get_if<PumpContinueResponse>(&*answered.close);
        QVERIFY(result);
        QCOMPARE(result->base.msg, std::optional<QString>("Bomba 4 libre"));
    }

    void views_data() {
        // The step is a plain number here and is cast in views(). Step 2 has its own test below,
        // since its text needs a login in the state.
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("coupons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("buttons"); // negative | positive | entries
        QTest::newRow("0") << 0 << false << ""
                           << "Escanee su TAG NFC"
                           << "CANCELAR|VALIDAR|";
        QTest::newRow("1") << 1 << false << "Alerta"
                           << "Su turno no se encuentra abierto.\nPor favor abra su turno para "
                              "continuar"
                           << "CERRAR||";
        // The first sentence is the message of the validation answer set in views(); the question
        // after the blank line is the dialog's own. Step 5 shows fixed text and does not repeat
        // that message.
        QTest::newRow("3") << 3 << false << "Alerta"
                           << "La bomba está en uso por Juan\n\n¿Desea tomar la transacción?"
                           << "CANCELAR|TOMAR|";
        QTest::newRow("4 without coupons") << 4 << false << ""
                                           << "¿Necesita factura electrónica o placa?"
                                           << "NO|SI|";
        QTest::newRow("4 with coupons") << 4 << true << ""
                                        << "¿Necesita factura electrónica o placa?"
                                        << "NO|SI|+cupones";
        QTest::newRow("5") << 5 << false << "Alerta"
                           << "¿Desea cambiar la autorización?\n\n¿Necesita factura electrónica "
                              "o placa?"
                           << "NO|SI|";
        // Coupons are managed in this row, yet no "+cupones" is expected: in step 6 the box must
        // not appear.
        QTest::newRow("6") << 6 << true << ""
                           << "Seleccione el proceso que desea realizar"
                           << "CANCELAR||Autorizar despacho,Facturar despachos";
        QTest::newRow("7") << 7 << true << "Confirmar"
                           << "¿Desea imprimir cupones?"
                           << "NO|SI|centred";
        QTest::newRow("8") << 8 << false << ""
                           << "Seleccione el proceso que desea realizar"
                           << "CANCELAR||Facturar despachos,Facturar productos";
    }
    void views() {
        QFETCH(int, step);
        QFETCH(bool, coupons);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, buttons);
        // The same pump and validation answer serve all rows, so the differences between views
        // come from the step and the coupon flag alone.
        LoginPumpState state = at(Step(step), kFreePump, coupons);
        state.validation = answer("CONFIRM", "La bomba está en uso por Juan");
        const LoginPumpStepView view = LoginPumpFlow::view(state);
        // A missing title and an empty one compare equal here.
        QCOMPARE(view.title.value_or(QString()), title);
        QCOMPARE(view.message, message);
        QStringList entries;
        for (const auto& entry : view.entries)
            entries << entry.caption;
        // Captions, coupon box and centring share the last field. A view with no entries but a
        // coupon box gives "NO|SI|+cupones".
        QString extras = entries.join(QLatin1Char(','));
        if (view.couponBox)
            extras += QStringLiteral("+cupones");
        if (view.centred)
            extras += QStringLiteral("centred");
        QCOMPARE(view.negative + QLatin1Char('|') + view.positive.value_or(QString()) +
                     QLatin1Char('|') + extras,
                 buttons);
    }

    // The mismatch alert names both shifts and the day the attendant's was opened.
    void shiftMismatchMessage() {
        // The station's shift name comes from schedule and the attendant's from working. They
        // differ here so that swapping the two would show in the text.
        LoginTagResponse response = login(LoginShape{.sameShift = false});
        Schedule schedule;
        schedule.descriptionSchedule = QStringLiteral("Tarde");
        response.schedule = schedule;
        response.working->descriptionSchedule = QStringLiteral("Mañana");
        // The stored form is turned into a day-first date and a twelve-hour time without a leading
        // zero: 06:05:00 on 2024-03-15 becomes "15/03/2024 6:05 AM".
        response.working->startDate = QStringLiteral("2024-03-15 06:05:00");
        LoginPumpState state = at(Step::shiftMismatch);
        // at() leaves no login behind, so the names and the date reach the view through this
        // assignment.
        state.login = response;
        QCOMPARE(LoginPumpFlow::view(state).message,
                 QStringLiteral("Lo sentimos el turno actual de la estación es [Tarde], es "
                                "diferente a su turno actual [Mañana] abierto el día [15/03/2024 "
                                "6:05 AM], por favor ciérrelo para poder continuar."));
    }
};

// A main without a GUI application is enough, as no widget is created. The .moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LoginPumpFlowTest)
#include "login_pump_flow_test.moc"
