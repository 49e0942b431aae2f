import { IconBrandGithub } from "@tabler/icons-react";
import { ConnectionPanel } from "./ConnectionPanel";
import type { IntegrationPanelProps } from "./IntegrationsSection";
import { githubInfo } from "./providerInfo";
import { githubSpec } from "./providers";

const spec = githubSpec();

/** The GitHub connection panel. */
export default function GitHubIntegrationPanel(props: IntegrationPanelProps) {
  return <ConnectionPanel spec={spec} icon={<IconBrandGithub size={18} aria-hidden="true" />} info={githubInfo} {...props} />;
}
