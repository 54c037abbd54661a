/*
 * Builds the two consent screens in code as trees of objects. Each builder loads its texts, makes
 * a shade with a card, adds the screen's component to the root, and then creates the widgets and
 * connects them to that component. Pointers to the widgets are stored on the component, which is
 * how its methods later reach pages, toggles and input fields. The builders are handed to the
 * resource system by name, and the texts are read when a builder runs, not at registration.
 */
#include "sdk/consent/consent_templates.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/consent/consent_management_ui.h"
#include "sdk/consent/gdpr_popup_ui.h"
#include "sdk/consent/new_consent_pop_up.h"
#include "sdk/consent/partner_toggle.h"

namespace plix::consent {
namespace {

using engine::GameObject;
using namespace engine::ui;

// Black at 60% opacity, so what lies behind the screen stays visible but dimmed, while the card is
// opaque white.
constexpr engine::Color kShade{0, 0, 0, 0.6f};
constexpr engine::Color kCard{1, 1, 1, 1};

// `Texts` must have an `AssetPath` and a default constructor. The texts are copied out of the
// loaded asset; on failure the error is logged and empty texts are returned, so building goes on.
template <class Texts>
Texts LoadTexts() {
  auto loaded = engine::Resources::Load<Texts>(Texts::AssetPath);
  if (loaded) return **loaded;
  engine::Log::Error("[CONSENT] " + loaded.error());
  return Texts{};
}

// A full-screen shade with a card on it, which holds the screen's content.
GameObject* MakeScreen(engine::World& world, GameObject* parent, std::string name, GameObject*& card) {
  auto* root = world.CreateGameObject(std::move(name), parent);
  auto* rect = root->AddComponent<RectTransform>();
  // Anchors on opposite corners with no extra size make the root follow its parent's size, whereas
  // the card below has a fixed one.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  root->AddComponent<Image>()->color = kShade;
  // `card` is an output parameter: the caller adds its content there, while the returned root is
  // what gets shown or hidden.
  card = MakePanel(*root, "Card", kCard);
  card->GetComponent<RectTransform>()->sizeDelta = {1000, 1400};
  card->AddComponent<VerticalLayoutGroup>()->spacing = 24;
  return root;
}

GameObject* BuildNewConsentPopUp(engine::World& world, GameObject* parent) {
  auto texts = LoadTexts<NewConsentPopUpTexts>();
  GameObject* card = nullptr;
  auto* root = MakeScreen(world, parent, std::string(NewConsentPopUpTemplate), card);
  auto* popup = root->AddComponent<NewConsentPopUp>();
  MakeText(*card, "Title", texts.title);
  popup->_description = MakeText(*card, "Description", texts.description);
  auto* buttons = MakeRect(*card, "Buttons");
  buttons->AddComponent<HorizontalLayoutGroup>()->spacing = 40;
  auto* yes = MakeButton(*buttons, "YesButton", texts.yesButtonText);
  auto* no = MakeButton(*buttons, "NoButton", texts.noButtonText);
  // The popup keeps the caption texts rather than the buttons, so it can change the wording later.
  popup->_yesButtonText = CaptionTextOf(yes->gameObject());
  popup->_noButtonText = CaptionTextOf(no->gameObject());

  // Holds the root through a `Ref` and tests it at the click, so a root that is already gone is
  // skipped. Both buttons get a copy.
  auto hide = [root = engine::Ref<GameObject>(root)] {
    if (auto* object = root.Get()) object->SetActive(false);
  };
  // Either answer runs the popup's own handler and hides the popup; the handler is added before
  // the hiding.
  OnClick(yes, popup, &NewConsentPopUp::OnYesButtonClick);
  yes->onClick().AddListener(hide);
  OnClick(no, popup, &NewConsentPopUp::OnNoButtonClick);
  no->onClick().AddListener(hide);
  return root;
}

// Does not decide whether the page shows: `ShowOnly` does, once the caller has stored the page on
// the screen. Widgets added later come below the title and body, since the layout stacks them.
GameObject* MakePage(GameObject& card, std::string name, const ConsentPageTexts& texts) {
  auto* page = MakeRect(card, std::move(name));
  page->AddComponent<VerticalLayoutGroup>()->spacing = 16;
  MakeText(*page, "Title", texts.title);
  MakeText(*page, "Body", texts.text);
  return page;
}

// One analytics and one ad toggle on the page, both listed on the screen.
void AddConsentToggles(GameObject& page, ConsentManagementUI& screen, const ConsentManagementTexts& texts) {
  // Runs for both the details and the settings page, so each list ends up with two toggles, and
  // `SetupToggles` sets both from the one stored value.
  auto* analytics = MakeToggle(page, "AnalyticsToggle", texts.analyticsToggle);
  OnToggled(analytics, &screen, &ConsentManagementUI::SetAnalyticsConsent);
  screen.analyticsToggles.push_back(analytics);
  auto* ads = MakeToggle(page, "AdvertisementToggle", texts.advertisementToggle);
  OnToggled(ads, &screen, &ConsentManagementUI::SetAdvertisementConsent);
  screen.advertisementToggles.push_back(ads);
}

void AddPartners(GameObject& page, const ConsentManagementTexts& texts) {
  auto* toggle = MakeToggle(page, "PartnersToggle", texts.partnersToggle);
  auto* panel = MakeRect(page, "PartnerPanel");
  panel->AddComponent<VerticalLayoutGroup>();
  auto* list = MakeRect(*panel, "Partners");
  for (const auto& partner : texts.partners) MakeText(*list, "Partner", partner);
  // The list starts inactive and the folding component is told `false` below, so both begin in the
  // same closed state.
  list->SetActive(false);
  auto* folding = toggle->gameObject().AddComponent<PartnerToggle>();
  folding->partnerPanel = panel->GetComponent<RectTransform>();
  folding->OnPanelToggled(false);
  // A change has two listeners: this one tells the folding component, and the next switches the
  // list of names on or off.
  OnToggled(toggle, folding, &PartnerToggle::OnPanelToggled);
  toggle->onValueChanged().AddListener([list = engine::Ref<GameObject>(list)](bool isOn) {
    if (auto* object = list.Get()) object->SetActive(isOn);
  });
}

GameObject* BuildConsentManagementPopup(engine::World& world, GameObject* parent) {
  auto texts = LoadTexts<ConsentManagementTexts>();
  GameObject* card = nullptr;
  auto* root = MakeScreen(world, parent, std::string(ConsentManagementPopupTemplate), card);
  // Added before the pages because the buttons' handlers need its address. Until the pointers are
  // filled in, its methods cope with null pages and empty toggle lists.
  auto* screen = root->AddComponent<ConsentManagementUI>();
  using UI = ConsentManagementUI;

  auto* welcome = MakePage(*card, "WelcomePage", texts.welcome);
  OnClick(MakeButton(*welcome, "AcceptAllButton", texts.acceptAllButton), screen, &UI::AutoGiveAllConsent);
  OnClick(MakeButton(*welcome, "ChooseButton", texts.chooseButton), screen, &UI::OpenDetailsPage);
  screen->welcomePage = welcome;

  auto* details = MakePage(*card, "DetailsPage", texts.details);
  AddConsentToggles(*details, *screen, texts);
  AddPartners(*details, texts);
  // The caption is left empty because `UpdateAcceptButtonText` writes it through the pointer
  // stored below, according to the two flags.
  auto* accept = MakeButton(*details, "AcceptButton", "");
  OnClick(accept, screen, &UI::OnDetailsPageAcceptButtonClicked);
  screen->acceptButtonText = CaptionTextOf(accept->gameObject());
  OnClick(MakeButton(*details, "BackButton", texts.backButton), screen, &UI::OpenWelcomePage);
  screen->welcomeDetailsPage = details;

  auto* reconsider = MakePage(*card, "ReconsiderPage", texts.reconsider);
  OnClick(MakeButton(*reconsider, "AcceptAllButton", texts.acceptAllButton), screen, &UI::AutoGiveAllConsent);
  // Applies the flags as they stand, refusals included, whereas the button above first turns both
  // on.
  OnClick(MakeButton(*reconsider, "IamSureButton", texts.iamSureButton), screen, &UI::OnIamSureButtonClicked);
  OnClick(MakeButton(*reconsider, "BackButton", texts.backButton), screen, &UI::OpenDetailsPage);
  screen->reconsiderPage = reconsider;

  auto* settings = MakePage(*card, "SettingsPage", texts.settings);
  AddConsentToggles(*settings, *screen, texts);
  auto* collect = MakeToggle(*settings, "DataCollectionToggle", texts.dataCollectionToggle);
  // Unlike the consent toggles, this one writes to the account record at each change and does not
  // wait for the save button.
  auto* gdpr = collect->gameObject().AddComponent<GDPRPopupUI>();
  gdpr->dataCollectionToggle = collect;
  OnToggled(collect, gdpr, &GDPRPopupUI::OnToggle);
  // Shares the details page's handler, so saving with a refusal also leads to the reconsider page,
  // whose back button opens the details page rather than this one.
  OnClick(MakeButton(*settings, "SaveButton", texts.saveButton), screen, &UI::OnDetailsPageAcceptButtonClicked);
  OnClick(MakeButton(*settings, "RequestDataButton", texts.requestDataButton), screen, &UI::OpenRequestDataPage);
  OnClick(MakeButton(*settings, "DeleteDataButton", texts.deleteDataButton), screen, &UI::OpenDeleteDataPage);
  OnClick(MakeButton(*settings, "CloseButton", texts.closeButton), screen, &UI::CloseConsentPopup);
  screen->settingsPage = settings;

  using Content = InputField::ContentType;
  auto* request = MakePage(*card, "RequestDataPage", texts.requestData);
  // The screen keeps the fields themselves, so `RequestModifyData` reads what they hold when the
  // send button is clicked.
  screen->requestDataEmail =
      MakeInputField(*request, "RequestDataEmail", texts.emailPlaceholder, Content::EmailAddress);
  screen->requestDataPhoneNumber = MakeInputField(*request, "RequestDataPhoneNumber", texts.phoneNumberPlaceholder);
  screen->requestDataIdentifier = MakeInputField(*request, "RequestDataIdentifier", texts.identifierPlaceholder);
  OnClick(MakeButton(*request, "SendButton", texts.sendButton), screen, &UI::RequestModifyData);
  OnClick(MakeButton(*request, "BackButton", texts.backButton), screen, &UI::OpenSettingsPage);
  screen->requestDataPage = request;

  auto* remove = MakePage(*card, "DeleteDataPage", texts.deleteData);
  // There is no phone number field here, since `DeleteData` passes on only an email and an
  // identifier.
  screen->deleteDataEmail = MakeInputField(*remove, "DeleteDataEmail", texts.emailPlaceholder, Content::EmailAddress);
  screen->deleteDataIdentifier = MakeInputField(*remove, "DeleteDataIdentifier", texts.identifierPlaceholder);
  OnClick(MakeButton(*remove, "SendButton", texts.sendButton), screen, &UI::DeleteData);
  OnClick(MakeButton(*remove, "BackButton", texts.backButton), screen, &UI::OpenSettingsPage);
  screen->deleteDataPage = remove;
  return root;
}

}  // namespace

// The names used as keys are also the names the builders give their root objects.
void RegisterConsentTemplates() {
  engine::Resources::RegisterTemplate(std::string(NewConsentPopUpTemplate), BuildNewConsentPopUp);
  engine::Resources::RegisterTemplate(std::string(ConsentManagementPopupTemplate), BuildConsentManagementPopup);
}

}  // namespace plix::consent
