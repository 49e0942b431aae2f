import "./integrations.css";

export { IntegrationsSection, type IntegrationPanelProps } from "./IntegrationsSection";
