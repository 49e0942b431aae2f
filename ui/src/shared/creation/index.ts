// Shared building blocks of the repository-creation panels of the hosting providers.

export { filterOptions, SearchableSelect, type SearchableSelectProps, type SelectOption } from "./SearchableSelect";
export { failureText, UNKNOWN_FAILURE } from "./failureText";
export { AccountLine, AlertIcon, CloneNextStep, CompletionChoice, DestinationField, LoadingIcon, StateView, VisibilitySwitch, type CompletionTexts } from "./CreationParts";
export {
  CheckOption,
  CreatingLabel,
  CreationAlert,
  CreationForm,
  DescriptionField,
  InitialFilesFields,
  OptionsFailure,
  ReadmeField,
  SelectField,
  TextField,
} from "./FormFields";
export { CreatedResult, DoneAction, ProviderPageLink } from "./ResultParts";
export { FOLDER_PICKER_TITLE, useCreatedClone, type CloneAction } from "./useCreatedClone";
export { useCreateThenClone, type Creation, type CreateThenCloneHost } from "./useCreateThenClone";
