import { IconBrandGitlab } from "@tabler/icons-react";
import { ConnectionPanel } from "./ConnectionPanel";
import type { IntegrationPanelProps } from "./IntegrationsSection";
import { gitlabInfo } from "./providerInfo";
import { gitlabSpec } from "./providers";

const spec = gitlabSpec();

/** The GitLab connection panel. */
export default function GitLabIntegrationPanel(props: IntegrationPanelProps) {
  return <ConnectionPanel spec={spec} icon={<IconBrandGitlab size={18} aria-hidden="true" />} info={gitlabInfo} {...props} />;
}
