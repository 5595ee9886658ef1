// The shared input controls: debounced buttons, text fields with filters and validation, the
// masked field's key handling, search fields and drop-downs, driven as a user would.

#include "model/company.h"
#include "resources/coupons_check_box.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dropdown_menu.h"
#include "resources/field_frame.h"
#include "resources/form.h"
#include "resources/override_shortcut.h"
#include "resources/password_text_field.h"
#include "resources/picture_preloader.h"
#include "resources/search_icon_text_field.h"
#include "resources/search_text_field.h"
#include "resources/text_area.h"
#include "resources/text_field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// These types stand in QTest data columns, and addColumn accepts a type only once it is known to
// the meta-type system. The macro has to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(KeyboardKind)
Q_DECLARE_METATYPE(QKeyCombination)
Q_DECLARE_METATYPE(std::optional<Company>)

namespace {

// A top-level window holding the controls under test, shown and active so that keyboard focus
// behaves as on screen.
struct Window {
    // Lives on the stack of the test and owns the layout and the controls added to it, so they all
    // go when the test ends.
    QWidget widget;
    // Has to be declared after widget: members are initialised in order of declaration, and this
    // one installs itself on widget.
    QVBoxLayout* column = new QVBoxLayout(&widget);

    Window() { widget.resize(480, 600); }

    // Adding to the layout makes widget the parent, so a control made without one is owned by the
    // window too. The control comes back with its own type, which lets a test wrap the factory
    // call and keep the pointer.
    template <class W>
    W* add(W* control) {
        column->addWidget(control);
        return control;
    }

    // Activation comes later than the call that asks for it, hence the wait; false means the
    // window did not become active in time. A widget in an inactive window has no focus, so a test
    // that looks at hasFocus() must start here. QTest sends keys straight to the widget it is
    // given, so the other tests can do with a plain show().
    bool showActive() {
        widget.show();
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }
};

// Looks the label up by object name at any depth, so one helper serves text fields, masked fields,
// text areas and drop-downs. Null when the field has no such label.
QLabel* errorLabel(QWidget* field) {
    return field->findChild<QLabel*>(QStringLiteral("errorLabel"));
}

// The message under the field as the user sees it; empty when none shows.
QString shownMessage(QWidget* field) {
    // isVisible() is true only while the parents are shown as well, so the window must be shown
    // first. Before that a message would read as empty, and a check that none shows would prove
    // nothing.
    QLabel* label = errorLabel(field);
    return label && label->isVisible() ? label->text() : QString();
}

// Sets just the two members these tests look at. Two calls with the same id and different names
// give two differing copies of one record.
Company company(const QString& id, const QString& name) {
    Company record;
    record.idCompany = id;
    record.comercialName = name;
    return record;
}

// The label function handed to the drop-downs; a record without a name gets an empty label.
QString companyName(const Company& record) {
    return record.comercialName.value_or(QString());
}

// How far two colours are apart, channel by channel.
int colourDistance(const QColor& a, const QColor& b) {
    // The largest single difference counts, not the sum, and alpha is ignored. For (10, 20, 30)
    // and (14, 20, 24) the differences are 4, 0 and 6, so the result is 6.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The colour of the field's outline at the middle of its left edge.
QColor leftOutline(TextField* field) {
    // The frame is rendered afresh for each call, so the colour is that of the field's state at
    // that moment.
    auto* frame = field->findChild<FieldFrame*>(QStringLiteral("fieldFrame"));
    const QImage image = frame->grab().toImage();
    // Counted up from the bottom, because the box fills the lower part of the frame and whatever
    // stands above it must not shift the sample. With an image 64 high and a box of 56, y is 64 -
    // 28 = 36.
    const int y = image.height() - Theme::fieldBoxHeight / 2;
    return image.pixelColor(0, y);
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name without the ending, which then runs once for each row and reads its values with
// QFETCH. Widget tests build their own Window, so no control carries over from one to the next.
// The names in a _data slot's addColumn calls and the matching QFETCH calls must agree in spelling
// and type.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- buttons ----
    void debouncedButtonRunsOncePerDelay_data();
    void debouncedButtonRunsOncePerDelay();
    void debouncedButtonSurvivesItsActionDeletingIt();
    void mainButtonIsDisabledWithoutAction();

    // ---- text fields ----
    void builtInValidation_data();
    void builtInValidation();
    void messageShowsOnlyAfterValidate();
    void inputFilters_data();
    void inputFilters();
    void textAreaTakesNewLines();
    void enterMovesFocusToNextField_data();
    void enterMovesFocusToNextField();
    void formValidatesEveryField();
    void focusedAndInvalidFieldsLook();

    // ---- masked field ----
    void passwordRefusesPaste_data();
    void passwordRefusesPaste();
    void passwordRefusesSelection();
    void passwordEnterAndEscapeRunActionsAndLeave_data();
    void passwordEnterAndEscapeRunActionsAndLeave();
    void passwordEyeShowsAndHides();
    void passwordTakesFocusWhenShown_data();
    void passwordTakesFocusWhenShown();

    // ---- search fields ----
    void searchReportsOnceAboutASecondAfterTheLastKey();
    void searchSkipsTextEqualToTheLastReported();
    void searchClearReportsEmptyTextOnce();
    void searchIconFieldSwapsButtonsAndSubmits();

    // ---- drop-down and check box ----
    void dropdownMatchesChosenRecordById_data();
    void dropdownMatchesChosenRecordById();
    void dropdownValidatesAndReportsUserChoice();
    void couponsRowIsTappable_data();
    void couponsRowIsTappable();

    // ---- pictures ----
    void preloadedPicturesAreTheFilesOwnAndHandedOutOnce();
};

// ---- buttons ----

void ControlsTest::debouncedButtonRunsOncePerDelay_data() {
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("expectedRuns");
    // The two gaps lie on either side of the button's delay: a click 100 ms after the first is
    // dropped, one after 300 ms runs the action again. A changed delay that leaves this range
    // needs new gaps.
    QTest::newRow("100 ms apart") << true << 100 << 1;
    QTest::newRow("300 ms apart") << true << 300 << 2;
    // An empty std::function is a button without an action: clicks must neither run anything nor
    // start the delay.
    QTest::newRow("no action") << false << 300 << 0;
}

void ControlsTest::debouncedButtonRunsOncePerDelay() {
    QFETCH(bool, withAction);
    QFETCH(int, gapMs);
    QFETCH(int, expectedRuns);
    Window window;
    int runs = 0;
    auto* button = window.add(CustomWidgets::getFlatButton(
        &window.widget, QStringLiteral("TERMINAR"), QSize(), Theme::brand,
        withAction ? std::function<void()>([&runs] { ++runs; }) : std::function<void()>()));
    window.widget.show();

    QTest::mouseClick(button, Qt::LeftButton);
    // The action runs at once and the button greys out until the delay is over.
    QCOMPARE(runs, withAction ? 1 : 0);
    // Only a click that ran an action starts the delay, so right after the first click the state
    // equals withAction.
    QCOMPARE(button->isCoolingDown(), withAction);
    QTest::qWait(gapMs);
    QTest::mouseClick(button, Qt::LeftButton);
    // At 100 ms the second click falls into the delay and runs stays 1; at 300 ms the delay is
    // over and runs becomes 2.
    QCOMPARE(runs, expectedRuns);
    // In the 300 ms row the second click has started the delay anew, so the end is polled for and
    // not expected at a fixed moment.
    QTRY_VERIFY_WITH_TIMEOUT(!button->isCoolingDown(), 1000);
}

void ControlsTest::debouncedButtonSurvivesItsActionDeletingIt() {
    Window window;
    // Turns null by itself when the button is deleted, which is how the test sees that the delete
    // took place. The action captures it by reference because it is assigned only after the button
    // has been built.
    QPointer<DebouncedButton> button;
    int runs = 0;
    button = window.add(new DebouncedButton(
        QStringLiteral("GUARDAR"),
        [&] {
            ++runs;
            delete button.data();
        },
        &window.widget));
    window.widget.show();
    // The action deletes the button while the button's own click handling is still on the stack,
    // so that code must not touch the button once the action returns. The layout and the window
    // drop a deleted child themselves, so nothing is deleted twice.
    button->click();
    QCOMPARE(runs, 1);
    QVERIFY(button.isNull());
    QTest::qWait(Theme::debounceMs + 50); // no timer of the deleted button may fire
}

// The two buttons are made the same way except for caption and action, so a difference in their
// enabled state comes from the action.
void ControlsTest::mainButtonIsDisabledWithoutAction() {
    Window window;
    int runs = 0;
    QPushButton* idle = window.add(CustomWidgets::getButton(&window.widget, QStringLiteral("A")));
    QPushButton* live = window.add(
        CustomWidgets::getButton(&window.widget, QStringLiteral("CONTINUAR"), [&] { ++runs; }));
    window.widget.show();
    QVERIFY(!idle->isEnabled());
    QVERIFY(live->isEnabled());
    // Read after show(), when the layout has given the button its real size.
    QCOMPARE(live->height(), Theme::buttonHeight);
    QCOMPARE(live->accessibleName(), QStringLiteral("CONTINUAR"));
    QTest::mouseClick(live, Qt::LeftButton);
    QCOMPARE(runs, 1);
}

// ---- text fields ----

void ControlsTest::builtInValidation_data() {
    // The column "message" is what the field is configured with, "expected" is what validate() has
    // to answer; they differ wherever the typed text is valid or an own validator speaks.
    QTest::addColumn<KeyboardKind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ownValidator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // empty: valid

    const QString phone = QStringLiteral("Teléfono inválido");
    const QString email = QStringLiteral("Correo electrónico inválido");
    // This message does more than inform: a text field carrying it also demands a minimum length.
    // The rows below show 7 characters refused and 8 accepted, while a field with another message
    // is content with the three of "ana".
    const QString id = TextField::kInvalidIdMessage;
    const QString user = QStringLiteral("Digite su usuario");
    QTest::newRow("phone, 4 digits") << KeyboardKind::phone << phone << false << "2345" << phone;
    QTest::newRow("phone, 8 digits from 2")
        << KeyboardKind::phone << phone << false << "22345678" << QString();
    QTest::newRow("phone, 8 digits from 9")
        << KeyboardKind::phone << phone << false << "98765432" << QString();
    // As long as the two accepted numbers above, so the refusal is due to the first digit and not
    // to the length.
    QTest::newRow("phone, 8 digits from 1")
        << KeyboardKind::phone << phone << false << "12345678" << phone;
    // A field with a message is a required one: empty input is an error here, as it is for plain
    // text below.
    QTest::newRow("phone, empty") << KeyboardKind::phone << phone << false << "" << phone;
    QTest::newRow("email, no domain dot")
        << KeyboardKind::email << email << false << "ana@correo" << email;
    QTest::newRow("email, valid") << KeyboardKind::email << email << false << "ana@correo.cr"
                                  << QString();
    QTest::newRow("id message, 7 characters")
        << KeyboardKind::text << id << false << "1234567" << id;
    QTest::newRow("id message, 8 characters")
        << KeyboardKind::text << id << false << "12345678" << QString();
    QTest::newRow("text, empty") << KeyboardKind::text << user << false << "" << user;
    QTest::newRow("text, filled") << KeyboardKind::text << user << false << "ana" << QString();
    // Without a message there is nothing to demand, so an empty field is valid.
    QTest::newRow("no message, empty")
        << KeyboardKind::text << QString() << false << "" << QString();
    // An own validator replaces the built-in checks, the phone check included.
    QTest::newRow("own validator refuses") << KeyboardKind::phone << phone << true << "0123"
                                           << "Por favor ingrese una placa válida";
    // Empty input would fail the built-in phone check, as the row "phone, empty" shows. Passing
    // here proves that this check was replaced and not merely preceded.
    QTest::newRow("own validator accepts")
        << KeyboardKind::phone << phone << true << "" << QString();
}

void ControlsTest::builtInValidation() {
    QFETCH(KeyboardKind, kind);
    QFETCH(QString, message);
    QFETCH(bool, ownValidator);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Window window;
    TextFieldOptions options;
    options.caption = QStringLiteral("Campo");
    options.keyboard = kind;
    options.message = message;
    if (ownValidator) {
        // Refuses text whose very first character is 0 and accepts the rest, empty text included.
        // nullopt means valid; a string is the message to show.
        options.validator = [](const QString& text) -> std::optional<QString> {
            if (!text.trimmed().isEmpty() && text.startsWith(QLatin1Char('0')))
                return QStringLiteral("Por favor ingrese una placa válida");
            return std::nullopt;
        };
    }
    TextField* field = window.add(CustomWidgets::getTextField(&window.widget, options));
    window.widget.show();
    QTest::keyClicks(field->lineEdit(), typed);
    // Makes sure that no input filter altered the text, otherwise the checks below would judge
    // something other than the row's input.
    QCOMPARE(field->text(), typed);

    const std::optional<QString> error = field->validate();
    // A valid field returns nullopt, which reads as the empty string used for "valid" in the rows.
    // What validate() returns and what it shows under the field must be the same text.
    QCOMPARE(error.value_or(QString()), expected);
    QCOMPARE(shownMessage(field), expected);
}

void ControlsTest::messageShowsOnlyAfterValidate() {
    Window window;
    TextFieldOptions options;
    options.caption = QStringLiteral("Usuario");
    options.message = QStringLiteral("Digite su usuario");
    TextField* field = window.add(CustomWidgets::getTextField(&window.widget, options));
    window.widget.show();

    // Typing and erasing leaves an invalid (empty) field, but no message appears.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QVERIFY(field->text().isEmpty());
    QCOMPARE(shownMessage(field), QString());
    // Not only the label but also the stored error stays empty until validate() has run.
    QVERIFY(!field->errorText());

    QCOMPARE(field->validate(), std::optional<QString>(QStringLiteral("Digite su usuario")));
    QCOMPARE(shownMessage(field), QStringLiteral("Digite su usuario"));
    // The message is also set as the accessible description, so a screen reader can announce it
    // with the field.
    QCOMPARE(field->lineEdit()->accessibleDescription(), QStringLiteral("Digite su usuario"));

    QTest::keyClicks(field->lineEdit(), QStringLiteral("ana"));
    // Validating a corrected field returns nullopt and takes the old message away.
    QVERIFY(!field->validate());
    QCOMPARE(shownMessage(field), QString());
}

void ControlsTest::inputFilters_data() {
    QTest::addColumn<KeyboardKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The characters arrive one at a time and each is judged against the text so far: "12.34" is
    // reached, then the 5 would be a third decimal and is dropped.
    QTest::newRow("decimal, third decimal refused") << KeyboardKind::number << "12.345"
                                                    << "12.34";
    // The comma is dropped, not turned into a point, so the digits on either side close up to 15.
    QTest::newRow("decimal, comma refused") << KeyboardKind::number << "1,5"
                                            << "15";
    QTest::newRow("decimal, sign refused") << KeyboardKind::number << "-3"
                                           << "3";
    // Only the refused character is lost, and typing goes on after it: 1, point, 2, second point
    // refused, 3 gives "1.23".
    QTest::newRow("decimal, second point refused") << KeyboardKind::number << "1.2.3"
                                                   << "1.23";
    // Unfinished numbers such as ".5" and "12." must pass, because the filter sees every step of
    // the typing. If "12." were refused, "12.5" could never be typed.
    QTest::newRow("decimal, leading point") << KeyboardKind::number << ".5"
                                            << ".5";
    QTest::newRow("decimal, trailing point") << KeyboardKind::number << "12."
                                             << "12.";
    // With this keyboard even the point is dropped: the letter, the point, the sign and the space
    // all go and the five digits remain.
    QTest::newRow("digits only") << KeyboardKind::digits << "12a.3-4 5"
                                 << "12345";
    QTest::newRow("text unfiltered") << KeyboardKind::text << "12.345"
                                     << "12.345";
}

void ControlsTest::inputFilters() {
    QFETCH(KeyboardKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Window window;
    QStringList changes;
    TextFieldOptions options;
    options.keyboard = kind;
    options.message = QStringLiteral("Monto requerido");
    // Collects one entry for each accepted keystroke. For "12.345" these are "1", "12", "12.",
    // "12.3" and "12.34": five entries, as many as the result has characters. That equality holds
    // because the typing here only ever makes the text longer.
    options.onChanged = [&changes](const QString& text) { changes.append(text); };
    TextField* field = window.add(CustomWidgets::getTextField(&window.widget, options));
    window.widget.show();
    QTest::keyClicks(field->lineEdit(), typed);
    QCOMPARE(field->text(), expected);
    // A refused keystroke is silent: no change reported, no message shown.
    QCOMPARE(changes.size(), expected.size());
    QCOMPARE(changes.isEmpty() ? QString() : changes.last(), expected);
    QCOMPARE(shownMessage(field), QString());
}

void ControlsTest::textAreaTakesNewLines() {
    Window window;
    TextArea* area = window.add(
        CustomWidgets::getTextArea(&window.widget, 3, QStringLiteral("Digite una observación")));
    QVERIFY(window.showActive());
    // The third argument above is the message, and it makes the area a required field, so an empty
    // area is invalid.
    QCOMPARE(area->validate(), std::optional<QString>(QStringLiteral("Digite una observación")));
    area->setFocus();
    QTest::keyClicks(area->textEdit(), QStringLiteral("uno"));
    // In a one-line field Return submits and gives up the focus. Here it must reach the editor as
    // a line break, so the focus is checked again after the typing.
    QTest::keyClick(area->textEdit(), Qt::Key_Return);
    QTest::keyClicks(area->textEdit(), QStringLiteral("dos"));
    QCOMPARE(area->text(), QStringLiteral("uno\ndos"));
    QVERIFY(area->textEdit()->hasFocus());
    QVERIFY(!area->validate());
    QCOMPARE(shownMessage(area), QString());
    // It is at least three lines high.
    QVERIFY(area->textEdit()->height() >= 3 * area->textEdit()->fontMetrics().lineSpacing());
}

void ControlsTest::enterMovesFocusToNextField_data() {
    QTest::addColumn<bool>("withNext");
    QTest::newRow("next field given") << true;
    QTest::newRow("no next field") << false;
}

void ControlsTest::enterMovesFocusToNextField() {
    QFETCH(bool, withNext);
    Window window;
    QStringList submitted;
    TextFieldOptions userOptions;
    userOptions.caption = QStringLiteral("Usuario");
    userOptions.leadingIcon = QStringLiteral("ic_user");
    // Records the text that Return hands over, so the test sees both that it was submitted and
    // that this happened once.
    userOptions.onSubmitted = [&submitted](const QString& text) { submitted.append(text); };
    TextField* user = window.add(CustomWidgets::getTextField(&window.widget, userOptions));
    TextFieldOptions otherOptions;
    otherOptions.caption = QStringLiteral("Otro");
    TextField* other = window.add(CustomWidgets::getTextField(&window.widget, otherOptions));
    if (withNext)
        user->setNextFocus(other);
    QVERIFY(window.showActive());
    // Focus set on the field as a whole is passed on to its inner line edit, which the next line
    // confirms.
    user->setFocus();
    QVERIFY(user->lineEdit()->hasFocus());

    QTest::keyClicks(user->lineEdit(), QStringLiteral("ana"));
    QTest::keyClick(user->lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted, QStringList{QStringLiteral("ana")});
    QVERIFY(!user->lineEdit()->hasFocus());
    // With a next field the focus goes there. Without one it is just given up: it must not wander
    // to the other field, although that one follows in the window.
    QCOMPARE(other->lineEdit()->hasFocus(), withNext);
}

void ControlsTest::formValidatesEveryField() {
    Window window;
    TextFieldOptions userOptions;
    userOptions.caption = QStringLiteral("Usuario");
    userOptions.message = QStringLiteral("Digite su usuario");
    TextField* user = window.add(CustomWidgets::getTextField(&window.widget, userOptions));
    PasswordFieldOptions passwordOptions;
    passwordOptions.caption = QStringLiteral("Contraseña");
    passwordOptions.validator = [](const QString& text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("Digite su contraseña");
        return std::nullopt;
    };
    PasswordTextField* password =
        window.add(CustomWidgets::getPasswordTextField(&window.widget, passwordOptions));
    DropdownMenu* companies = window.add(CustomWidgets::getDropdownMenu<Company>(
        &window.widget, {company("1", "Alfa")}, companyName, std::nullopt,
        {QStringLiteral("Compañía"), QStringLiteral("Seleccione una Compañía")}));
    // A child of the window but not part of its layout. It would be invalid if it still counted,
    // since it is empty and has a message.
    auto* removed = new TextField(userOptions, &window.widget);
    // The form is given all four fields while they exist, and one is deleted before the first
    // validation. The form must notice this and skip it: a plain pointer would lead validate()
    // into freed memory, and a deleted field that still counted would keep the last validate()
    // below from succeeding.
    Form form(user, password, companies, removed);
    delete removed;
    window.widget.show();

    // Every field shows its message, not only the first invalid one.
    QVERIFY(!form.validate());
    QCOMPARE(shownMessage(user), QStringLiteral("Digite su usuario"));
    QCOMPARE(shownMessage(password), QStringLiteral("Digite su contraseña"));
    QCOMPARE(shownMessage(companies), QStringLiteral("Seleccione una Compañía"));

    QTest::keyClicks(user->lineEdit(), QStringLiteral("ana"));
    // The form as a whole is still invalid because of the password and the drop-down, yet the
    // message of the field put right has to go.
    QVERIFY(!form.validate());
    QCOMPARE(shownMessage(user), QString());
    QTest::keyClicks(password->lineEdit(), QStringLiteral("clave"));
    // This is a new copy of the record; the menu finds its entry by the id.
    companies->setChosen<Company>(company("1", "Alfa"));
    QVERIFY(form.validate());
    QCOMPARE(shownMessage(password), QString());
    QCOMPARE(shownMessage(companies), QString());
}

void ControlsTest::focusedAndInvalidFieldsLook() {
    Window window;
    // A sheet without a selector reaches the children as well, so the sampled pixels do not depend
    // on the desktop's palette.
    window.widget.setStyleSheet(QStringLiteral("background: white;"));
    TextFieldOptions serverOptions;
    serverOptions.caption = QStringLiteral("Dirección servidor");
    serverOptions.leadingIcon = QStringLiteral("ic_globe");
    serverOptions.maxLength = 300;
    serverOptions.text = QStringLiteral("http://estacion.local");
    TextField* server = window.add(CustomWidgets::getTextField(&window.widget, serverOptions));
    TextFieldOptions userOptions;
    userOptions.caption = QStringLiteral("Usuario");
    userOptions.leadingIcon = QStringLiteral("ic_user");
    userOptions.message = QStringLiteral("Digite su usuario");
    TextField* user = window.add(CustomWidgets::getTextField(&window.widget, userOptions));
    PasswordFieldOptions passwordOptions;
    passwordOptions.caption = QStringLiteral("Contraseña");
    // Having a toggle action, even one that does nothing, is what gives the masked field its eye
    // button.
    passwordOptions.onToggle = [](bool) {};
    PasswordTextField* password =
        window.add(CustomWidgets::getPasswordTextField(&window.widget, passwordOptions));
    // From here to the last button the controls are only laid out for the saved picture; the
    // checks below look at the three fields above.
    window.add(CustomWidgets::getDropdownMenu<Company>(
        &window.widget, {company("1", "Alfa"), company("2", "Beta")}, companyName,
        company("2", "Beta"), {QStringLiteral("Compañía"), QString()}));
    window.add(new SearchTextField([](const QString&) {}, Theme::searchDebounceMs, &window.widget));
    window.add(CustomWidgets::getCheckBox(&window.widget, true, {}));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CustomWidgets::getBorderButton(&window.widget, QStringLiteral("CANCELAR")));
    buttons->addWidget(
        CustomWidgets::getConfirmButton(&window.widget, QStringLiteral("GUARDAR"), [] {}));
    window.column->addLayout(buttons);
    window.add(CustomWidgets::getButton(&window.widget, QStringLiteral("CONTINUAR"), [] {}));
    window.column->addStretch();
    QVERIFY(window.showActive());
    // Gives the masked field some content, so that it is later seen filled, valid and without
    // focus: the grey case.
    QTest::keyClicks(password->lineEdit(), QStringLiteral("clave"));
    // Has to follow showActive(), because a masked field takes the focus when it is first shown
    // and nothing else has it. Moving the focus here leaves one field focused, one invalid and one
    // in neither state.
    server->setFocus();
    user->validate();
    QVERIFY(server->lineEdit()->hasFocus());

    // Saves the window as controls.png in the directory named by the variable, for looking at by
    // eye; nothing is written when it is unset or empty. It comes after the focus and the
    // validation so that the picture shows all the states.
    if (const QByteArray dir = qgetenv("VARKO_CONTROLS_GRAB_DIR"); !dir.isEmpty())
        window.widget.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/controls.png"));

    // Focused: amber outline and floating label; invalid: red outline and the message under it;
    // otherwise grey.
    QVERIFY2(colourDistance(leftOutline(server), Theme::brand) < 24,
             qPrintable(leftOutline(server).name()));
    // The limit of 24 out of 255 leaves room for blending where the outline meets the edge. On
    // failure the sampled colour is printed.
    QVERIFY2(colourDistance(leftOutline(user), Theme::error) < 24,
             qPrintable(leftOutline(user).name()));
    QVERIFY2(colourDistance(leftOutline(password), Theme::grey) < 24,
             qPrintable(leftOutline(password).name()));
    // Each geometry is relative to the widget's own parent, so the comparison means something only
    // while label and frame share one.
    QVERIFY(errorLabel(user)->geometry().top() >=
            user->findChild<FieldFrame*>()->geometry().bottom());
    QVERIFY(server->findChild<FieldFrame*>()->isLabelFloating());
    // The caption shows in one place at a time: floating over a field that is focused and filled,
    // and as the placeholder in one that is empty and without focus.
    QCOMPARE(server->lineEdit()->placeholderText(), QString());
    QCOMPARE(user->lineEdit()->placeholderText(), QStringLiteral("Usuario"));
}

// ---- masked field ----

void ControlsTest::passwordRefusesPaste_data() {
    // Each row has to leave the text untouched, whether or not the platform running the test
    // treats that combination as paste.
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Control+V") << QKeyCombination(Qt::ControlModifier, Qt::Key_V);
    QTest::newRow("Shift+Insert") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert);
    QTest::newRow("Meta+V") << QKeyCombination(Qt::MetaModifier, Qt::Key_V);
}

void ControlsTest::passwordRefusesPaste() {
    QFETCH(QKeyCombination, keys);
    Window window;
    TextField* plain = window.add(CustomWidgets::getTextField(&window.widget, {}));
    PasswordTextField* password =
        window.add(CustomWidgets::getPasswordTextField(&window.widget, {}));
    QVERIFY(window.showActive());
    // Written and read back at once: on a platform that does not keep the text, the paste checks
    // would pass without testing anything, so the test is skipped there.
    QGuiApplication::clipboard()->setText(QStringLiteral("pegado"));
    if (QGuiApplication::clipboard()->text() != QStringLiteral("pegado"))
        QSKIP("this platform has no clipboard");

    // The same keys paste into an ordinary field, so the clipboard is really there.
    plain->setFocus();
    QTest::keyClick(plain->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(plain->text(), QStringLiteral("pegado"));

    password->setFocus();
    QTest::keyClicks(password->lineEdit(), QStringLiteral("ab"));
    QTest::keyClick(password->lineEdit(), keys.key(), keys.keyboardModifiers());
    // Neither the clipboard text nor a stray letter from the shortcut may get in.
    QCOMPARE(password->text(), QStringLiteral("ab"));
    // Refusing a key must not cost the field its focus, unlike Enter and Escape, which leave on
    // purpose.
    QVERIFY(password->lineEdit()->hasFocus());
    // A middle click would paste the selection buffer.
    QTest::mouseClick(password->lineEdit(), Qt::MiddleButton);
    QCOMPARE(password->text(), QStringLiteral("ab"));
}

void ControlsTest::passwordRefusesSelection() {
    Window window;
    TextField* plain = window.add(CustomWidgets::getTextField(&window.widget, {}));
    PasswordTextField* password =
        window.add(CustomWidgets::getPasswordTextField(&window.widget, {}));
    QVERIFY(window.showActive());
    QTest::keyClicks(plain->lineEdit(), QStringLiteral("abcd"));
    QTest::keyClick(plain->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(plain->lineEdit()->hasSelectedText()); // the keys do select elsewhere

    password->setFocus();
    QLineEdit* line = password->lineEdit();
    QTest::keyClicks(line, QStringLiteral("abcd"));
    // Both combinations are tried in turn on the same text; neither may select it or move the
    // focus.
    for (const QKeyCombination keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_A),
                                       QKeyCombination(Qt::MetaModifier, Qt::Key_A)}) {
        QTest::keyClick(line, keys.key(), keys.keyboardModifiers());
        QVERIFY(!line->hasSelectedText());
        QVERIFY(line->hasFocus());
    }

    // Nor with the mouse: double click, drag, shift click.
    QTest::mouseDClick(plain->lineEdit(), Qt::LeftButton);
    QVERIFY(plain->lineEdit()->hasSelectedText());
    QTest::mouseDClick(line, Qt::LeftButton);
    QVERIFY(!line->hasSelectedText());
    // Start and end lie 4 pixels inside the left and right edges at half height, so the drag
    // sweeps across the whole text.
    const QPoint start(4, line->height() / 2);
    const QPoint end(line->width() - 4, line->height() / 2);
    QTest::mousePress(line, Qt::LeftButton, {}, start);
    // Built by hand so that the left button is reported as held during the move. Without it the
    // line edit would see mere hovering, and the check after the release would prove nothing about
    // dragging.
    QMouseEvent drag(QEvent::MouseMove, end, line->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(line, &drag);
    QTest::mouseRelease(line, Qt::LeftButton, {}, end);
    QVERIFY(!line->hasSelectedText());
    // In an ordinary line edit a shift click extends the selection from the cursor to the click,
    // so this is one more way to select.
    QTest::mouseClick(line, Qt::LeftButton, Qt::ShiftModifier, start);
    QVERIFY(!line->hasSelectedText());
    // The standard menu of a line edit offers Paste and Select All, which would get round the key
    // handling.
    QCOMPARE(line->contextMenuPolicy(), Qt::NoContextMenu);
}

void ControlsTest::passwordEnterAndEscapeRunActionsAndLeave_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expectedEnter");
    QTest::addColumn<int>("expectedEscape");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << 0;
    // The Enter key of the keypad arrives as another key code and carries the keypad modifier, so
    // a handler that took only Return, or only keys without modifiers, would miss it.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 1 << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0 << 1;
}

void ControlsTest::passwordEnterAndEscapeRunActionsAndLeave() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expectedEnter);
    QFETCH(int, expectedEscape);
    Window window;
    int enters = 0;
    int escapes = 0;
    QString textAtEnter;
    PasswordFieldOptions options;
    // Null at first because the action below needs the field and the field needs the options. The
    // action captures this variable by reference and sees the field once it has been assigned,
    // before any key is sent.
    PasswordTextField* tag = nullptr;
    // Reads the text during the call, which shows that it is complete and not yet cleared when the
    // action runs. A failing QVERIFY in here leaves only the lambda, but the failure is still
    // recorded for the test.
    options.onEnter = [&] {
        ++enters;
        textAtEnter = tag->text();
        // The action runs while the field still has the focus.
        QVERIFY(tag->lineEdit()->hasFocus());
    };
    options.onEscape = [&] { ++escapes; };
    tag = window.add(CustomWidgets::getPasswordTextField(&window.widget, options));
    QVERIFY(window.showActive());
    QVERIFY(tag->lineEdit()->hasFocus()); // taken when first shown
    QTest::keyClicks(tag->lineEdit(), QStringLiteral("04A1B2"));
    QTest::keyClick(tag->lineEdit(), Qt::Key(key), modifiers);
    QCOMPARE(enters, expectedEnter);
    QCOMPARE(escapes, expectedEscape);
    if (expectedEnter)
        QCOMPARE(textAtEnter, QStringLiteral("04A1B2"));
    // Both keys end the same way: the action runs, then the focus leaves, and the typed text stays
    // in the field.
    QVERIFY(!tag->lineEdit()->hasFocus());
    QCOMPARE(tag->text(), QStringLiteral("04A1B2"));
}

void ControlsTest::passwordEyeShowsAndHides() {
    Window window;
    // Receives the state after each click: true means the text is masked again.
    QList<bool> toggles;
    PasswordFieldOptions options;
    options.caption = QStringLiteral("Contraseña");
    options.onToggle = [&toggles](bool obscured) { toggles.append(obscured); };
    PasswordTextField* password =
        window.add(CustomWidgets::getPasswordTextField(&window.widget, options));
    PasswordTextField* withoutEye =
        window.add(CustomWidgets::getPasswordTextField(&window.widget, {}));
    window.widget.show();
    // No toggle action, no eye: the accessor returns null and no hidden button is left among the
    // children either.
    QVERIFY(!withoutEye->eyeButton());
    QVERIFY(!withoutEye->findChild<QToolButton*>(QStringLiteral("eyeButton")));

    QTest::keyClicks(password->lineEdit(), QStringLiteral("clave"));
    // Only the difference from the typed text is checked, since the masking character depends on
    // the style.
    QVERIFY(password->lineEdit()->displayText() != QStringLiteral("clave"));
    QToolButton* eye = password->eyeButton();
    QVERIFY(eye && eye->isVisible());
    // The accessible name tells what the next click will do, so it changes with each toggle.
    QCOMPARE(eye->accessibleName(), QStringLiteral("Mostrar contraseña"));

    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(password->lineEdit()->displayText(), QStringLiteral("clave"));
    QCOMPARE(eye->accessibleName(), QStringLiteral("Ocultar contraseña"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QVERIFY(password->lineEdit()->displayText() != QStringLiteral("clave"));
    // The field starts masked, so the first click reports false and the second true.
    QCOMPARE(toggles, (QList<bool>{false, true}));
}

void ControlsTest::passwordTakesFocusWhenShown_data() {
    QTest::addColumn<bool>("otherFocusedFirst");
    QTest::newRow("nothing focused") << false;
    QTest::newRow("another field focused") << true;
}

void ControlsTest::passwordTakesFocusWhenShown() {
    QFETCH(bool, otherFocusedFirst);
    Window window;
    TextField* user = window.add(CustomWidgets::getTextField(&window.widget, {}));
    PasswordTextField* password =
        window.add(CustomWidgets::getPasswordTextField(&window.widget, {}));
    // Focus set before the window is shown is remembered and takes effect when the window becomes
    // active. The masked field has to respect that and take the focus only when no other field was
    // given it.
    if (otherFocusedFirst)
        user->setFocus();
    QVERIFY(window.showActive());
    QCOMPARE(password->lineEdit()->hasFocus(), !otherFocusedFirst);
    QCOMPARE(user->lineEdit()->hasFocus(), otherFocusedFirst);
}

// ---- search fields ----

void ControlsTest::searchReportsOnceAboutASecondAfterTheLastKey() {
    Window window;
    QStringList searched;
    QElapsedTimer clock;
    // Stays negative until a report arrives, so it cannot be mistaken for a measured time.
    qint64 reportedAt = -1;
    auto* search = window.add(new SearchTextField(
        [&](const QString& text) {
            searched.append(text);
            reportedAt = clock.elapsed();
        },
        Theme::searchDebounceMs, &window.widget));
    window.widget.show();
    QCOMPARE(search->lineEdit()->placeholderText(), QStringLiteral("Buscar..."));
    QVERIFY(search->maximumWidth() <= 500);

    // Pauses of 60 ms are far shorter than the delay, so each key has to restart it and the three
    // keys lead to a single report. Without a modifier the keys give small letters, hence "abc".
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) {
        QTest::qWait(60);
        QTest::keyClick(search->lineEdit(), key);
        // Restarted after each key, so in the end the time is counted from the last one.
        clock.start();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!searched.isEmpty(), 2000);
    QCOMPARE(searched, QStringList{QStringLiteral("abc")});
    // The clock starts only after the key has been handled, so the measured time can fall slightly
    // short of the delay; the lower bound allows for that and the upper one for a slow machine.
    QVERIFY2(reportedAt >= 950 && reportedAt < 1600, qPrintable(QString::number(reportedAt)));
}

void ControlsTest::searchSkipsTextEqualToTheLastReported() {
    Window window;
    QStringList searched;
    // Much shorter than the delay used on screen, to keep the test quick; the behaviour checked
    // does not depend on its length.
    const int debounceMs = 300;
    auto* search = window.add(new SearchTextField(
        [&searched](const QString& text) { searched.append(text); }, debounceMs, &window.widget));
    window.widget.show();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(searched, QStringList{QStringLiteral("abc")}, 1000);

    // Deleting the last letter and typing it again within the delay: same text, no report.
    QTest::keyClick(search->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(search->lineEdit(), Qt::Key_C);
    // Twice the delay, 600 ms, so that a wrong second report would have had time to arrive before
    // the check.
    QTest::qWait(debounceMs * 2);
    QCOMPARE(searched, QStringList{QStringLiteral("abc")});

    // A really new text is reported.
    QTest::keyClick(search->lineEdit(), Qt::Key_D);
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 2, 1000);
    QCOMPARE(searched.last(), QStringLiteral("abcd"));
}

void ControlsTest::searchClearReportsEmptyTextOnce() {
    Window window;
    QStringList searched;
    const int debounceMs = 200;
    auto* search = window.add(new SearchTextField(
        [&searched](const QString& text) { searched.append(text); }, debounceMs, &window.widget));
    window.widget.show();
    QToolButton* clear = search->clearButton();
    QVERIFY(!clear->isVisible());
    QTest::keyClicks(search->lineEdit(), QStringLiteral("  "));
    // Visibility of the clear button follows the trimmed text, whereas the report below carries
    // the text as typed, with its two leading spaces.
    QVERIFY(!clear->isVisible()); // blank text: nothing to clear
    QTest::keyClicks(search->lineEdit(), QStringLiteral("ab"));
    QVERIFY(clear->isVisible());
    // The spaces alone are not reported, because the letters follow within the delay.
    QTRY_COMPARE_WITH_TIMEOUT(searched, QStringList{QStringLiteral("  ab")}, 1000);

    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(search->text(), QString());
    QVERIFY(!clear->isVisible());
    // The button is gone at once, while the report is waited for, so it may come straight away or
    // after the delay.
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 2, 1000);
    QCOMPARE(searched.last(), QString());
    // Clearing also changes the text, which could bring a second empty report when the delay runs
    // out. Waiting 400 ms gives that report the time to show up.
    QTest::qWait(debounceMs * 2);
    QCOMPARE(searched.size(), 2);
}

void ControlsTest::searchIconFieldSwapsButtonsAndSubmits() {
    Window window;
    QStringList searched;
    QStringList submitted;
    // Made without a parent and not deleted by the test; it is handed to the field through
    // options.trailing.
    auto* ownerButton = new QToolButton;
    ownerButton->setObjectName(QStringLiteral("searchIcon"));
    SearchIconTextFieldOptions options;
    options.onSearch = [&searched](const QString& text) { searched.append(text); };
    options.onSubmit = [&submitted](const QString& text) { submitted.append(text); };
    options.validator = [](const QString& text) -> std::optional<QString> {
        if (!text.trimmed().isEmpty() && text.startsWith(QLatin1Char('0')))
            return QStringLiteral("Por favor ingrese una placa válida");
        return std::nullopt;
    };
    options.trailing = ownerButton;
    options.debounceMs = 200;
    auto* field = window.add(new SearchIconTextField(options, &window.widget));
    window.widget.show();
    QVERIFY(ownerButton->isVisible());
    QVERIFY(!field->clearButton()->isVisible());
    QCOMPARE(field->lineEdit()->placeholderText(), QString());

    QTest::keyClicks(field->lineEdit(), QStringLiteral("0AB"));
    // The two buttons swap places: the owner's shows while the field is empty, the clear button
    // once there is text.
    QVERIFY(!ownerButton->isVisible());
    QVERIFY(field->clearButton()->isVisible());
    QCOMPARE(field->validate(),
             std::optional<QString>(QStringLiteral("Por favor ingrese una placa válida")));
    // Return submits although the text has just failed validation, and it does so at once:
    // submitted is checked without waiting, while the search report still needs its delay.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted, QStringList{QStringLiteral("0AB")});
    QTRY_COMPARE_WITH_TIMEOUT(searched, QStringList{QStringLiteral("0AB")}, 1000);

    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    // The owner's button is back right after the click, before the empty text has been reported.
    QVERIFY(ownerButton->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(searched, (QStringList{QStringLiteral("0AB"), QString()}), 1000);
}

// ---- drop-down and check box ----

void ControlsTest::dropdownMatchesChosenRecordById_data() {
    QTest::addColumn<std::optional<Company>>("chosen");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QString>("expectedText");
    // Id 2 picks the second entry, index 1. The label shown is the list's "Beta" and not the older
    // name in the copy handed in.
    QTest::newRow("other copy, same id")
        << std::optional<Company>(company("2", "Nombre viejo")) << 1 << "Beta";
    // The name "Alfa" is in the list, but id 9 is not, so nothing is chosen: the name plays no
    // part in the match.
    QTest::newRow("unknown id") << std::optional<Company>(company("9", "Alfa")) << -1 << "";
    QTest::newRow("nothing chosen") << std::optional<Company>() << -1 << "";
}

void ControlsTest::dropdownMatchesChosenRecordById() {
    QFETCH(std::optional<Company>, chosen);
    QFETCH(int, expectedIndex);
    QFETCH(QString, expectedText);
    Window window;
    DropdownMenu* menu = window.add(CustomWidgets::getDropdownMenu<Company>(
        &window.widget, {company("1", "Alfa"), company("2", "Beta")}, companyName, chosen,
        {QStringLiteral("Compañía"), QStringLiteral("Seleccione una Compañía")}));
    window.widget.show();
    QCOMPARE(menu->labels(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    QCOMPARE(menu->comboBox()->currentIndex(), expectedIndex);
    QCOMPARE(menu->comboBox()->currentText(), expectedText);
    QCOMPARE(menu->chosen<Company>().has_value(), expectedIndex >= 0);
    // The record handed back is the one from the list, named "Beta", and not the caller's copy
    // with the old name.
    if (expectedIndex >= 0)
        QCOMPARE(companyName(*menu->chosen<Company>()), QStringLiteral("Beta"));
    // The caption floats over a chosen entry; otherwise it is the placeholder.
    QCOMPARE(menu->findChild<FieldFrame*>()->isLabelFloating(), expectedIndex >= 0);
    QCOMPARE(menu->comboBox()->placeholderText(), QStringLiteral("Compañía"));
}

void ControlsTest::dropdownValidatesAndReportsUserChoice() {
    Window window;
    QList<Company> picked;
    DropdownMenu* menu = window.add(CustomWidgets::getDropdownMenu<Company>(
        &window.widget, {company("1", "Alfa"), company("2", "Beta")}, companyName, std::nullopt,
        {QStringLiteral("Compañía"), QStringLiteral("Seleccione una Compañía")},
        [&picked](const Company& record) { picked.append(record); }));
    QVERIFY(window.showActive());
    QCOMPARE(shownMessage(menu), QString());
    QCOMPARE(menu->validate(), std::optional<QString>(QStringLiteral("Seleccione una Compañía")));
    QCOMPARE(shownMessage(menu), QStringLiteral("Seleccione una Compañía"));

    // A program choice reports nothing; the user's choice does.
    menu->setChosen<Company>(company("1", "Alfa"));
    // Checked straight after setChosen(): a report here would let a screen that fills in its own
    // data react as if the user had chosen.
    QVERIFY(picked.isEmpty());
    menu->setFocus();
    // Down moves the choice from the first entry to the second without opening the list, and this
    // counts as a choice by the user.
    QTest::keyClick(menu->comboBox(), Qt::Key_Down);
    QCOMPARE(menu->comboBox()->currentText(), QStringLiteral("Beta"));
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().idCompany, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(menu->chosen<Company>()->idCompany, std::optional<QString>(QStringLiteral("2")));
    // With an entry chosen, validating succeeds and takes away the message from the first attempt.
    QVERIFY(!menu->validate());
    QCOMPARE(shownMessage(menu), QString());

    // A click anywhere in the box opens the list; a click on an entry chooses it.
    auto* frame = menu->findChild<FieldFrame*>();
    // The click goes to the frame, 10 pixels from its right edge, and not to the combo box, so the
    // frame itself has to open the list.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() - 10, frame->height() / 2));
    QAbstractItemView* list = menu->comboBox()->view();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 1000);
    // The rectangle is in the coordinates of the viewport, so the click below goes to the viewport
    // and not to the view around it.
    const QRect alfa = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, alfa.center());
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 1000);
    QCOMPARE(menu->comboBox()->currentText(), QStringLiteral("Alfa"));
    // The key press and the click have reported one choice each.
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked.last().idCompany, std::optional<QString>(QStringLiteral("1")));
}

void ControlsTest::couponsRowIsTappable_data() {
    QTest::addColumn<bool>("withTapAction");
    QTest::newRow("change action only") << false;
    QTest::newRow("change and tap actions") << true;
}

void ControlsTest::couponsRowIsTappable() {
    QFETCH(bool, withTapAction);
    Window window;
    // The caller keeps its own flag, as a screen does: the change action sets it, the tap action
    // flips it. Whatever the caller gives, one tap is one toggle.
    bool flag = false;
    QList<bool> changes;
    int taps = 0;
    // Stays empty in the row without a tap action; the control then has to report taps through the
    // change action.
    std::function<void()> onTap;
    if (withTapAction) {
        // If one tap ran both actions, flag would be set to true and then flipped back to false.
        // So a tap has to run exactly one of them, which the sum of changes and taps checks
        // throughout.
        onTap = [&] {
            ++taps;
            flag = !flag;
        };
    }
    CouponsCheckBox* coupons = window.add(CustomWidgets::getCheckBox(
        &window.widget, false,
        [&](bool value) {
            changes.append(value);
            flag = value;
        },
        onTap));
    window.widget.show();
    auto* label = coupons->findChild<QLabel*>(QStringLiteral("couponsLabel"));
    QCOMPARE(label->text(), QStringLiteral("Imprimir cupones"));
    QCOMPARE(coupons->checkBox()->accessibleName(), QStringLiteral("Imprimir cupones"));

    // A tap on the caption (or anywhere on the row) toggles the box once.
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(coupons->isChecked());
    QVERIFY(flag);
    QCOMPARE(changes.size() + taps, 1);
    // Two pixels from the right edge, away from the caption, to show that the row reacts over its
    // whole width.
    const QPoint farRight(coupons->width() - 2, coupons->height() / 2);
    QTest::mouseClick(coupons, Qt::LeftButton, {}, farRight);
    QVERIFY(!coupons->isChecked());
    QVERIFY(!flag);
    QCOMPARE(changes.size() + taps, 2);
    // With a tap action both taps so far went to it and changes is still empty; without one both
    // went to changes.
    QCOMPARE(taps, withTapAction ? 2 : 0);
    // A tap on the box itself is an ordinary toggle, reported through the change action.
    QTest::mouseClick(coupons->checkBox(), Qt::LeftButton);
    QVERIFY(coupons->isChecked());
    QVERIFY(flag);
    QCOMPARE(changes.last(), true);
    // The click on the box adds one entry to changes in either row: 1 + 2 with the tap action, 3 +
    // 0 without.
    QCOMPARE(changes.size() + taps, 3);
    // A program change reports nothing.
    coupons->setChecked(false);
    QCOMPARE(changes.size() + taps, 3);
}

// ---- pictures ----

// Whether a picture was decoded ahead or not, the screens get the file's own pixels; a decoded
// picture is handed out once, and release() drops what nobody took.
void ControlsTest::preloadedPicturesAreTheFilesOwnAndHandedOutOnce() {
    const QString logo = CustomWidgets::picturePath(QStringLiteral("varko_logo"));
    const QString store = CustomWidgets::picturePath(QStringLiteral("store"));
    // No such file exists, so decoding yields a null image. Asking for it later must give null as
    // well and not wait forever.
    const QString missing = CustomWidgets::picturePath(QStringLiteral("no_such_picture"));
    const QString config = CustomWidgets::picturePath(QStringLiteral("config"));
    QVERIFY(PicturePreloader::take(QString()).isNull()); // nothing to wait for
    PicturePreloader::start({logo, missing, store});
    // Decoding runs on the global thread pool; draining it first keeps the outcome of the next
    // lines independent of timing.
    QThreadPool::globalInstance()->waitForDone(); // all three decoded
    const QImage taken = PicturePreloader::take(logo);
    QVERIFY(!taken.isNull());
    // Compared with a fresh decode of the same file, so a scaled or otherwise altered copy would
    // fail.
    QCOMPARE(taken, QImage(logo));
    // The first take() removed the picture, so asking again yields null.
    QVERIFY(PicturePreloader::take(logo).isNull());
    QVERIFY(PicturePreloader::take(missing).isNull());
    QVERIFY(PicturePreloader::take(config).isNull()); // never preloaded

    // The pixmap a screen gets is the same, preloaded or decoded on the spot.
    PicturePreloader::start({config});
    // Unlike above there is no wait for the pool, so the decoding may or may not be finished; the
    // pixels must be right in both cases.
    const QPixmap preloaded = CustomWidgets::pictureFile(config);
    // Turning an image into a pixmap can change its pixel format, so the expected side makes the
    // same round trip before the two are compared.
    QCOMPARE(preloaded.toImage(), QPixmap::fromImage(QImage(config)).toImage());
    QVERIFY(CustomWidgets::pictureFile(missing).isNull());

    // The picture in store was decoded at the start but never taken, so it is the one release()
    // has to drop.
    PicturePreloader::release();
    QVERIFY(PicturePreloader::take(store).isNull());
}

// Supplies main() with an application object, which widgets need before they can be built. The
// include after it brings in the meta-object code for the class, needed because Q_OBJECT is used
// in a source file and not in a header.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
